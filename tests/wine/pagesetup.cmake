# Korvel's page-setup dialog and settings queries against the real platform.
# A later print request with nothing of its own, through the stand-in browser
# control, read back from its PDF.
set(KORVEL_PAGESETUP_DIR ${CMAKE_CURRENT_LIST_DIR}/pagesetup)
function(korvel_pagesetup_print_check)
  if(NOT TARGET standin_browser OR NOT TARGET korvel_pagesetup_host)
    return()
  endif()
  add_dependencies(korvel_pagesetup_host standin_browser)
  add_custom_command(TARGET korvel_pagesetup_host POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:standin_browser>
            $<TARGET_FILE_DIR:korvel_pagesetup_host>
    VERBATIM)
  add_test(NAME korvel_pagesetup_print_wine
    COMMAND bash ${KORVEL_PAGESETUP_DIR}/run_print_check.sh ${SUITE_ENV_SCRIPT}
            $<TARGET_FILE:korvel_pagesetup_host> ${CMAKE_CURRENT_BINARY_DIR}/pagesetup_print_manifest.txt)
  set_tests_properties(korvel_pagesetup_print_wine PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 240 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=220")
endfunction()

if(TARGET Korvel AND COMMAND suite_wine_test)
  add_executable(korvel_pagesetup_host ${CMAKE_CURRENT_LIST_DIR}/pagesetup/pagesetup_host.cpp)
  target_link_libraries(korvel_pagesetup_host PRIVATE wtest_harness user32 advapi32)
  # The dialog and the queries ("ps_" tests).
  suite_wine_test(korvel_pagesetup_wine korvel_pagesetup_host ARGS ps_ DLLS Korvel TIMEOUT 180)
  # Decided at the end of the folder: the stand-in is registered by a file
  # read after this one.
  cmake_language(DEFER CALL korvel_pagesetup_print_check)
  # With the page-setup and query exports in, Korvel exports exactly its 15
  # functions, under undecorated names.
  if(NOT TEST pe_check_Korvel)
    suite_pe_check(Korvel SUBSYSTEM dll NAMES_ONLY EXPORTS
      KorvelExecWBPrint KorvelExecWBPreview KorvelExecWBPrintList KorvelExecWBPreviewList
      KorvelExecWBPageSetup KorvelGetMargins KorvelGetPaperSize KorvelGetPaperName
      KorvelGetOrientation KorvelGetCopies KorvelGetPrinterName KorvelDummy
      DllGetClassObject DllCanUnloadNow DllRegisterServer)
  endif()
endif()
