# The stand-in browser control (a COM server registered in the test prefix
# under the WebBrowser control's class identifier) and its own host program.
# Test fixtures only: nothing here is part of a deliverable.
set(STANDIN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/standin)

add_library(standin_browser SHARED
  ${STANDIN_DIR}/standin_browser.cpp
  ${STANDIN_DIR}/standin_print.cpp
  ${STANDIN_DIR}/standin_config.cpp
  ${STANDIN_DIR}/page_text.cpp
  ${STANDIN_DIR}/standin_browser.def)
set_target_properties(standin_browser PROPERTIES PREFIX "" OUTPUT_NAME standin_browser)
target_link_libraries(standin_browser PRIVATE ${SUITE_LINK_STATIC}
  ole32 oleaut32 uuid comdlg32 winspool gdi32 user32)

add_executable(standin_host ${STANDIN_DIR}/standin_host.cpp)
target_link_libraries(standin_host PRIVATE wtest_harness
  ole32 oleaut32 uuid comdlg32 winspool gdi32 user32)
# The host's own tests; the stand-in is copied next to it and registered from there.
suite_wine_test(standin_host standin_host DLLS standin_browser TIMEOUT 240)
# A real page through printer B, checked in its PDF with poppler.
add_test(NAME standin_print_pdf
  COMMAND ${Python3_EXECUTABLE} ${STANDIN_DIR}/pdf_check.py ${SUITE_ENV_SCRIPT} $<TARGET_FILE:standin_host>)
set_tests_properties(standin_print_pdf PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 280 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR}")
# The registration script the environment start can call.
add_test(NAME standin_register_script
  COMMAND bash -c ". \"$SUITE_ENV_DIR/env.sh\" && bash \"$0\" \"$WINEPREFIX\" \"$1\""
          ${STANDIN_DIR}/register.sh $<TARGET_FILE:standin_browser>)
set_tests_properties(standin_register_script PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 120 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR}")
