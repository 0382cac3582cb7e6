# x64 only: a 32-bit and a 64-bit host on one machine (the 64-bit prefix runs
# both) share the request lock and the journal. The 32-bit hosts, with the
# 32-bit Korvel.dll and stand-in beside them, come from the 32-bit build
# (SUITE_WIN32_BUILD, built first).
#   - a request of one kind killed while held: the other kind's next call
#     puts the user's settings back from the journal it left;
#   - one of each kind printing at once: the second waits for the first.
if(NOT SUITE_WIN32_BUILD)
  message(WARNING "SUITE_WIN32_BUILD is not set: no tests of 32-bit and 64-bit hosts together")
  return()
endif()
set(CROSS_HOST_32 ${SUITE_WIN32_BUILD}/tests/wine/korvel_interrupt_host.exe)
set(CROSS_HOST_64 $<TARGET_FILE:korvel_interrupt_host>)
set(CROSS_DIR ${CMAKE_CURRENT_LIST_DIR}/reliability)
foreach(order 32_64 64_32)
  if(order STREQUAL "32_64")
    set(one ${CROSS_HOST_32})
    set(other ${CROSS_HOST_64})
  else()
    set(one ${CROSS_HOST_64})
    set(other ${CROSS_HOST_32})
  endif()
  string(REPLACE "_" "_then_" words ${order})
  add_test(NAME cross_bitness_journal_${words} COMMAND bash ${CROSS_DIR}/interrupted.sh)
  set_tests_properties(cross_bitness_journal_${words} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};KILLED_HOST=${one};NEXT_HOST=${other}")
  add_test(NAME cross_bitness_two_hosts_${words} COMMAND bash ${CROSS_DIR}/two_hosts.sh)
  set_tests_properties(cross_bitness_two_hosts_${words} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};FIRST_HOST=${one};SECOND_HOST=${other}")
endforeach()
