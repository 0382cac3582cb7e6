# Pure text steps of the stand-in browser control used by the Wine tests.
suite_native_test(standin_text_tests
  SOURCES ${CMAKE_SOURCE_DIR}/tests/wine/standin/page_text.cpp
          ${CMAKE_SOURCE_DIR}/tests/wine/standin/page_text_test.cpp)
