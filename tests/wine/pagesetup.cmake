# Korvel's page-setup dialog and settings queries against the real platform.
if(TARGET Korvel AND COMMAND suite_wine_test)
  add_executable(korvel_pagesetup_host ${CMAKE_CURRENT_LIST_DIR}/pagesetup/pagesetup_host.cpp)
  target_link_libraries(korvel_pagesetup_host PRIVATE wtest_harness user32 advapi32)
  suite_wine_test(korvel_pagesetup_wine korvel_pagesetup_host DLLS Korvel TIMEOUT 180)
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
