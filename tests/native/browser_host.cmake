# The browser host dialog and the print and preview exports, against the
# simulated browser control.
suite_native_test(browser_host_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/browser_host_dialog_test.cpp
  LIBS korvel_core)
suite_native_test(print_exports_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/print_exports_test.cpp
  LIBS korvel_core)
