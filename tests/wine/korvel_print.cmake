# KorvelPrint.exe under Wine: run as a script runs it, next to the real
# Korvel.dll, with the stand-in browser control and the PDF printers; its
# PDFs read back with poppler.
set(KORVEL_PRINT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/korvel_print)

add_executable(korvel_print_host ${KORVEL_PRINT_TEST_DIR}/korvel_print_host.cpp)
target_link_libraries(korvel_print_host PRIVATE wtest_harness winspool advapi32 user32)
target_compile_definitions(korvel_print_host PRIVATE "KORVEL_PRINT_TEST_VERSION=\"${SUITE_VERSION_TEXT}\"")
# The program and the libraries it meets, beside the host: Drubel.dll plays
# a Korvel.dll without the library's exports.
suite_copy_beside(korvel_print_host KorvelPrint Korvel standin_browser Drubel)
add_test(NAME korvel_print_wine
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/print/run_print.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:korvel_print_host>
          ${CMAKE_CURRENT_BINARY_DIR}/korvel_print_manifest.txt)
set_tests_properties(korvel_print_wine PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 400 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=380;PRINT_CHECK_SCRIPT=${KORVEL_PRINT_TEST_DIR}/check_command_pdfs.py")
