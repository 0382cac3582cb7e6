# The print and preview exports of the real Korvel.dll under Wine, with the
# stand-in browser control, on the environment's PDF printers: one host
# program with the library on the NT family, as Wine is, one with the library
# alone seeing the 95/98 family. The PDFs they name are read back with
# poppler by check_pdfs.py.
set(PRINT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/print)
# 64-bit Windows is of the NT family only: the x64 build has no 95/98 route.
set(families nt 98)
if(SUITE_ARCH STREQUAL "x64")
  set(families nt)
endif()
foreach(family ${families})
  if(family STREQUAL "nt")
    set(host print_host)
  else()
    set(host print_host98)
  endif()
  add_executable(${host} ${PRINT_TEST_DIR}/print_host.cpp)
  target_link_libraries(${host} PRIVATE wtest_harness winspool advapi32 user32)
  target_link_options(${host} PRIVATE ${SUITE_LINK_STATIC})
  if(family STREQUAL "98")
    target_compile_definitions(${host} PRIVATE PRINT_HOST_98)
  endif()
  suite_copy_beside(${host} Korvel standin_browser)
  add_test(NAME wine_print_${family}
    COMMAND bash ${PRINT_TEST_DIR}/run_print.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:${host}>
            ${CMAKE_CURRENT_BINARY_DIR}/print_manifest_${family}.txt)
  set_tests_properties(wine_print_${family} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 400 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=380")
endforeach()

# The library half of bench/print_bench.sh (a benchmark, not a test).
add_executable(korvel_print_bench ${CMAKE_SOURCE_DIR}/bench/print_bench.cpp)
# It also times this build's journal and lock on their own, from the library's code.
target_link_libraries(korvel_print_bench PRIVATE korvel_objs wtest_harness)
target_link_options(korvel_print_bench PRIVATE ${SUITE_LINK_STATIC})
suite_copy_beside(korvel_print_bench Korvel standin_browser)
