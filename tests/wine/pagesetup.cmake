# Korvel's page-setup dialog and settings queries against the real platform
# ("ps_" tests), and a later print request with nothing of its own, through
# the stand-in browser control, read back from its PDF.
set(KORVEL_PAGESETUP_DIR ${CMAKE_CURRENT_LIST_DIR}/pagesetup)
add_executable(korvel_pagesetup_host ${KORVEL_PAGESETUP_DIR}/pagesetup_host.cpp)
target_link_libraries(korvel_pagesetup_host PRIVATE wtest_harness user32 advapi32)
suite_wine_test(korvel_pagesetup_wine korvel_pagesetup_host ARGS ps_ DLLS Korvel TIMEOUT 180)

suite_copy_beside(korvel_pagesetup_host standin_browser)
add_test(NAME korvel_pagesetup_print_wine
  COMMAND bash ${KORVEL_PAGESETUP_DIR}/run_print_check.sh ${SUITE_ENV_SCRIPT}
          $<TARGET_FILE:korvel_pagesetup_host> ${CMAKE_CURRENT_BINARY_DIR}/pagesetup_print_manifest.txt)
set_tests_properties(korvel_pagesetup_print_wine PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 240 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=220")
