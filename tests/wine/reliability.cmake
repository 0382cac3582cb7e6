# Reliability under Wine: bad input through the real library (a test), and
# the programs of two measurements that are not tests: the soak of
# bench/soak/wine_soak.sh and the interrupted request of
# tests/wine/reliability/interrupted.sh.
set(RELIABILITY_DIR ${CMAKE_CURRENT_LIST_DIR}/reliability)

function(reliability_host name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE wtest_harness winspool advapi32 user32)
  target_link_options(${name} PRIVATE ${SUITE_LINK_STATIC})
  foreach(dll Korvel standin_browser)
    add_dependencies(${name} ${dll})
    add_custom_command(TARGET ${name} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dll}> $<TARGET_FILE_DIR:${name}>
      VERBATIM)
  endforeach()
endfunction()

reliability_host(reliability_bad_input_host ${RELIABILITY_DIR}/bad_input_host.cpp)
suite_wine_test(reliability_bad_input reliability_bad_input_host TIMEOUT 300)

reliability_host(korvel_soak_host ${CMAKE_SOURCE_DIR}/bench/soak/wine_soak.cpp)
reliability_host(korvel_interrupt_host ${RELIABILITY_DIR}/interrupt_host.cpp)
