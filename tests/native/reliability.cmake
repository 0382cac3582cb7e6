# Reliability: the fault sweep over every export and the snapshot run, bad
# input tables, and a long run in one process.
if(TARGET glimmo_core AND TARGET korvel_core)
  suite_native_test(reliability_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/reliability_sweep_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/reliability_input_test.cpp
    LIBS korvel_core glimmo_core)
endif()
