# Glimmo, the snapshot printer, and the simulated GDI, dialogs and print
# dialog it runs against.
suite_native_test(glimmo_sim_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/glimmo_sim_gdi_test.cpp LIBS winsim)
if(TARGET glimmo_core)
  suite_native_test(glimmo_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/glimmo_options_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/glimmo_capture_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/glimmo_page_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/glimmo_run_test.cpp
    LIBS glimmo_core)
endif()
