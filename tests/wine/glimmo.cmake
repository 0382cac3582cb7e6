# Glimmo.exe under Wine: a window of known colour blocks in front, the real
# program in direct and interactive mode, the printed PDF checked against the
# page layout.
add_executable(glimmo_host_test ${CMAKE_CURRENT_LIST_DIR}/glimmo/glimmo_host_test.cpp)
target_link_libraries(glimmo_host_test PRIVATE glimmo_objs wtest_harness)
target_link_options(glimmo_host_test PRIVATE -mwindows)
add_dependencies(glimmo_host_test Glimmo)
foreach(case resources direct_mode_prints direct_mode_without_entire interactive_ok interactive_cancel)
  add_test(NAME glimmo_${case}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/glimmo/run_case.sh ${SUITE_ENV_SCRIPT}
            $<TARGET_FILE:glimmo_host_test> $<TARGET_FILE:Glimmo> ${case}
            ${CMAKE_CURRENT_LIST_DIR}/glimmo/check_page.py)
  set_tests_properties(glimmo_${case} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=280")
endforeach()
# The main job's snapshot of a sample window.
add_executable(glimmo_snapshot_sample ${CMAKE_CURRENT_LIST_DIR}/glimmo/snapshot_sample.cpp)
target_link_libraries(glimmo_snapshot_sample PRIVATE wtest_harness gdi32 user32)
add_dependencies(glimmo_snapshot_sample Glimmo)

# The programs of bench/glimmo/run_bench.sh (a benchmark, not a test): the
# measuring one, and Glimmo's floor, the same work as bare platform calls.
add_executable(glimmo_bench ${CMAKE_SOURCE_DIR}/bench/glimmo/glimmo_bench.cpp)
target_link_libraries(glimmo_bench PRIVATE glimmo_objs psapi)
target_link_options(glimmo_bench PRIVATE ${SUITE_LINK_STATIC})
add_dependencies(glimmo_bench Glimmo glimmo_floor)
add_executable(glimmo_floor WIN32 ${CMAKE_SOURCE_DIR}/bench/glimmo/glimmo_floor.cpp)
target_link_libraries(glimmo_floor PRIVATE comdlg32 gdi32 user32)
target_link_options(glimmo_floor PRIVATE ${SUITE_LINK_STATIC})
