# x64 only: the libraries handed texts and buffers above 4 GB, in a host whose
# every later allocation lives there too (tests/wine/harness/high_memory.h).
add_executable(high_pointers_host ${CMAKE_CURRENT_LIST_DIR}/high_pointers/high_pointers_host.cpp)
target_link_libraries(high_pointers_host PRIVATE wtest_harness advapi32 user32)
suite_copy_beside(high_pointers_host standin_browser)
suite_wine_test(high_pointers high_pointers_host DLLS Korvel Drubel TIMEOUT 180)
