# The test command's summary over its stages, checked with stand-in stages.
add_test(NAME test_command_sums_stages
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/rig/test_command_test.sh ${CMAKE_SOURCE_DIR})
set_tests_properties(test_command_sums_stages PROPERTIES TIMEOUT 60)
