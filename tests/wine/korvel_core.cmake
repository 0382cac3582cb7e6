# Korvel's internal operations under Wine: the library's code linked into a
# host program, against the real registry, profile and PDF printers.
add_executable(korvel_core_host ${CMAKE_CURRENT_LIST_DIR}/korvel_core/korvel_core_host.cpp)
target_link_libraries(korvel_core_host PRIVATE korvel_objs wtest_harness comdlg32 gdi32 winspool)
suite_wine_test(korvel_core_wine korvel_core_host TIMEOUT 300)

# The shipped library, through its exports only.
add_executable(korvel_dll_host ${CMAKE_CURRENT_LIST_DIR}/korvel_core/korvel_dll_host.cpp)
target_link_libraries(korvel_dll_host PRIVATE wtest_harness ole32 uuid advapi32 user32)
suite_wine_test(korvel_dll_wine korvel_dll_host DLLS Korvel TIMEOUT 300)
