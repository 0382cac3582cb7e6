# Printer B named in three letter cases across a kill, a pending record and a
# take-over, through the real Korvel.dll: each spelling meets the one record
# of B's defaults, and the user's own defaults come back in the end. The host
# (of this build's bitness) refuses the library's changes of B's defaults for
# a while, as a user without the right is refused; KorvelPrint lists the journal.
set(PRINTER_CASE_DIR ${CMAKE_CURRENT_LIST_DIR}/printer_case)
add_executable(printer_case_host ${PRINTER_CASE_DIR}/printer_case_host.cpp)
target_link_libraries(printer_case_host PRIVATE wtest_harness winspool advapi32 user32)
suite_copy_beside(printer_case_host KorvelPrint Korvel standin_browser)
suite_wine_script(printer_case_spellings ${PRINTER_CASE_DIR}/printer_case.sh)
