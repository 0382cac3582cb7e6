# Reliability under Wine: bad input through the real library, a request cut
# short, two hosts at once (tests), and the program of the soak of
# bench/soak/wine_soak.sh (a measurement, not a test).
set(RELIABILITY_DIR ${CMAKE_CURRENT_LIST_DIR}/reliability)

function(reliability_host name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE wtest_harness winspool advapi32 user32)
  target_link_options(${name} PRIVATE ${SUITE_LINK_STATIC})
  suite_copy_beside(${name} Korvel standin_browser)
endfunction()

reliability_host(reliability_bad_input_host ${RELIABILITY_DIR}/bad_input_host.cpp)
suite_wine_test(reliability_bad_input reliability_bad_input_host TIMEOUT 300)

reliability_host(korvel_soak_host ${CMAKE_SOURCE_DIR}/bench/soak/wine_soak.cpp)
reliability_host(korvel_interrupt_host ${RELIABILITY_DIR}/interrupt_host.cpp)
target_link_libraries(korvel_interrupt_host PRIVATE ole32)
reliability_host(korvel_safety_host ${RELIABILITY_DIR}/safety_net_host.cpp)
target_link_libraries(korvel_safety_host PRIVATE shlwapi)

# A host killed while the stand-in holds its request; the next process's first
# call of the library puts the user's settings back. And two hosts printing at
# once, each with its own settings, the second waiting with its window answering.
# And a host in the multithreaded apartment that prints and previews.
# And the journal where it meets other programs and the platform: device modes
# shorter or longer than the driver's, a printer listed but not to be opened,
# defaults rewritten meanwhile, a journal key that cannot be made as usual, a
# key of the user's under the journal's.
foreach(script interrupted two_hosts safety_net apartment)
  add_test(NAME reliability_${script} COMMAND bash ${RELIABILITY_DIR}/${script}.sh)
  set_tests_properties(reliability_${script} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};BUILD_WIN=${CMAKE_BINARY_DIR}")
endforeach()
# A host in the multithreaded apartment killed while the library's own thread
# holds its request: a new process's first call puts everything back.
add_test(NAME reliability_interrupted_multithreaded COMMAND bash ${RELIABILITY_DIR}/interrupted.sh)
set_tests_properties(reliability_interrupted_multithreaded PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};BUILD_WIN=${CMAKE_BINARY_DIR};KILLED_APARTMENT=multithreaded")

# Two builds on one machine: between the kill and the next call, a call of
# the build of the library's first journal layout, made from the project's
# history (skipped where that history cannot be had). That build is 32-bit:
# in the x64 build its host is the 32-bit build's.
if(SUITE_WIN32_BUILD)
  set(earlier_host_build ${SUITE_WIN32_BUILD})
else()
  set(earlier_host_build ${CMAKE_BINARY_DIR})
endif()
# And a request of that build and one of today's printing at once: the
# second, of either build, waits for the first.
foreach(script earlier_build earlier_build_together)
  add_test(NAME reliability_${script} COMMAND bash ${RELIABILITY_DIR}/${script}.sh)
  set_tests_properties(reliability_${script} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 600 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};BUILD_WIN=${CMAKE_BINARY_DIR};EARLIER_HOST_BUILD=${earlier_host_build}")
endforeach()
