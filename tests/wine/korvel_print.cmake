# KorvelPrint.exe under Wine: run as a script runs it, next to the real
# Korvel.dll, with the stand-in browser control and the PDF printers; its
# PDFs read back with poppler.
set(KORVEL_PRINT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/korvel_print)

add_executable(korvel_print_host ${KORVEL_PRINT_TEST_DIR}/korvel_print_host.cpp)
target_link_libraries(korvel_print_host PRIVATE wtest_harness winspool advapi32 user32)
target_compile_definitions(korvel_print_host PRIVATE "KORVEL_PRINT_TEST_VERSION=\"${SUITE_VERSION_TEXT}\"")
# A Korvel.dll of the tests that writes down what KorvelPrint passes to it.
add_library(recording_korvel SHARED ${KORVEL_PRINT_TEST_DIR}/recording_korvel.cpp
                                    ${KORVEL_PRINT_TEST_DIR}/recording_korvel.def)
set_target_properties(recording_korvel PROPERTIES PREFIX "" OUTPUT_NAME recording_korvel)
target_include_directories(recording_korvel PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(recording_korvel PRIVATE ${SUITE_LINK_STATIC} user32)
target_link_options(recording_korvel PRIVATE -Wl,--enable-stdcall-fixup -Wl,--kill-at)
# KorvelPrint's splitter of a command line beside the runtime's argv.
add_executable(argv_agreement ${KORVEL_PRINT_TEST_DIR}/argv_agreement.cpp)
target_link_libraries(argv_agreement PRIVATE korvel_print_objs ${SUITE_LINK_STATIC})
# The program and the libraries it meets, beside the host: Drubel.dll plays
# a Korvel.dll without the library's exports.
suite_copy_beside(korvel_print_host KorvelPrint Korvel standin_browser Drubel recording_korvel argv_agreement)
# With a printer named "Büro_<tag>" for the length of the run.
add_test(NAME korvel_print_wine
  COMMAND bash ${KORVEL_PRINT_TEST_DIR}/run_korvel_print.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:korvel_print_host>
          ${CMAKE_CURRENT_BINARY_DIR}/korvel_print_manifest.txt)
set_tests_properties(korvel_print_wine PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 400 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=380;PRINT_CHECK_SCRIPT=${KORVEL_PRINT_TEST_DIR}/check_command_pdfs.py")
