# Texts in any script under Wine: the user's page-setup header and footer in
# Greek and Chinese come back byte for byte after requests of the ANSI and the
# Unicode entries and after a killed request; pages named in Greek and Chinese
# print with a Greek header, through the Unicode entry and through
# KorvelPrint's Unicode command line and a --from list in UTF-8. The host (of
# this build's bitness) and the build's KorvelPrint.exe and Korvel.dll side by side.
set(ANY_SCRIPT_DIR ${CMAKE_CURRENT_LIST_DIR}/any_script)
add_executable(any_script_host ${ANY_SCRIPT_DIR}/any_script_host.cpp)
target_link_libraries(any_script_host PRIVATE wtest_harness winspool advapi32 user32 shell32)
suite_copy_beside(any_script_host KorvelPrint Korvel standin_browser)
suite_wine_script(any_script_texts ${ANY_SCRIPT_DIR}/any_script.sh)
