# Drubel.dll under Wine.
add_executable(drubel_host_test ${CMAKE_CURRENT_LIST_DIR}/drubel/drubel_host_test.cpp)
target_link_libraries(drubel_host_test PRIVATE wtest_harness)
suite_wine_test(drubel_host drubel_host_test DLLS Drubel TIMEOUT 180)

# The main job's step that opens a sample file: a host program of its own.
add_executable(drubel_open_file ${CMAKE_CURRENT_LIST_DIR}/drubel/drubel_open_file.cpp)
target_link_options(drubel_open_file PRIVATE ${SUITE_LINK_STATIC})
suite_copy_beside(drubel_open_file Drubel)
