# KorvelPrint's logic: command line, inch margins, addresses and the calls of
# a request through bound exports.
suite_native_test(korvel_print_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/korvel_print_test.cpp
  LIBS korvel_print_core)
