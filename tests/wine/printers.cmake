# The printers layer of the real Korvel.dll under Wine, in the build's
# bitness, with the stand-in browser control: the user's own printer defaults
# (level 9) set and put back, shown by the library's spooler calls; a default
# printer and printers named in and outside the ANSI code page (queues of the
# run's own, added by run_printers.sh). The PDFs are read back by
# check_printers_pdfs.py.
set(PRINTERS_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/printers)
add_executable(printers_host ${PRINTERS_TEST_DIR}/printers_host.cpp)
target_link_libraries(printers_host PRIVATE wtest_harness winspool advapi32 user32)
target_link_options(printers_host PRIVATE ${SUITE_LINK_STATIC})
suite_copy_beside(printers_host Korvel standin_browser)
add_test(NAME korvel_printers_wine
  COMMAND bash ${PRINTERS_TEST_DIR}/run_printers.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:printers_host>
          ${CMAKE_CURRENT_BINARY_DIR}/printers_manifest.txt)
set_tests_properties(korvel_printers_wine PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 400 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=380")
