# Reliability: the fault sweep over every export and the snapshot run, bad
# input tables, and a long run in one process.
if(TARGET glimmo_core AND TARGET korvel_core)
  suite_native_test(reliability_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/reliability_sweep_test.cpp
            ${CMAKE_CURRENT_LIST_DIR}/reliability_input_test.cpp
    LIBS korvel_core glimmo_core)
endif()

# The in-process soak (a benchmark that reports figures, run by
# bench/soak/native_soak.sh; not a test).
if(TARGET korvel_core)
  add_executable(reliability_soak ${CMAKE_SOURCE_DIR}/bench/soak/native_soak.cpp)
  target_link_libraries(reliability_soak PRIVATE korvel_core winsim)
endif()
