# Glimmo, the snapshot printer, and the simulated GDI, dialogs and print
# dialog it runs against.
suite_native_test(glimmo_sim_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/glimmo_sim_gdi_test.cpp LIBS winsim)
