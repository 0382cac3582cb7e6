# Drubel.dll under Wine, and the facts of its binary.
add_executable(drubel_host_test ${CMAKE_CURRENT_LIST_DIR}/drubel/drubel_host_test.cpp)
target_link_libraries(drubel_host_test PRIVATE wtest_harness)
suite_wine_test(drubel_host drubel_host_test DLLS Drubel TIMEOUT 180)
suite_pe_check(Drubel SUBSYSTEM dll EXPORTS VediFile@1)
