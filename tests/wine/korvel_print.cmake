# KorvelPrint.exe's binary facts.
if(NOT TARGET KorvelPrint OR NOT TARGET Korvel)
  return()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/env.cmake)

suite_pe_check(KorvelPrint SUBSYSTEM console EXPORTS)
