# The page-setup export and the settings queries, with their pure steps.
suite_native_test(korvel_pagesetup_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/korvel_pagesetup_units_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_pagesetup_export_test.cpp
  LIBS korvel_core)
suite_native_test(korvel_queries_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/korvel_queries_test.cpp
  LIBS korvel_core)
