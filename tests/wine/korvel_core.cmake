# Korvel's internal operations under Wine: the library's code linked into a
# host program, against the real registry, profile and PDF printers.
add_executable(korvel_core_host ${CMAKE_CURRENT_LIST_DIR}/korvel_core/korvel_core_host.cpp)
target_link_libraries(korvel_core_host PRIVATE korvel_objs wtest_harness comdlg32 gdi32 winspool)
suite_wine_test(korvel_core_wine korvel_core_host TIMEOUT 300)

# The shipped library, through its exports only.
add_executable(korvel_dll_host ${CMAKE_CURRENT_LIST_DIR}/korvel_core/korvel_dll_host.cpp)
target_link_libraries(korvel_dll_host PRIVATE wtest_harness ole32 uuid advapi32 user32)
suite_wine_test(korvel_dll_wine korvel_dll_host DLLS Korvel TIMEOUT 300)

# A print request with a program on the desktop that has stopped answering
# messages (frozen_programs.exe, which the frozen mode of bench/print_bench.sh
# uses too).
add_executable(frozen_programs ${CMAKE_CURRENT_LIST_DIR}/frozen/frozen_programs.cpp)
target_link_libraries(frozen_programs PRIVATE wtest_harness)
add_executable(frozen_print_host ${CMAKE_CURRENT_LIST_DIR}/frozen/frozen_print_host.cpp)
target_link_libraries(frozen_print_host PRIVATE wtest_harness winspool advapi32 user32)
add_dependencies(frozen_print_host frozen_programs)
suite_wine_test(korvel_frozen_program frozen_print_host DLLS Korvel standin_browser TIMEOUT 120)
