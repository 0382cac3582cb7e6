# x64 only: the libraries handed texts and buffers above 4 GB, in a host whose
# every later allocation lives there too (tests/wine/harness/high_memory.h).
add_executable(high_pointers_host ${CMAKE_CURRENT_LIST_DIR}/high_pointers/high_pointers_host.cpp)
target_link_libraries(high_pointers_host PRIVATE wtest_harness advapi32 user32)
add_dependencies(high_pointers_host standin_browser)
add_custom_command(TARGET high_pointers_host POST_BUILD
  COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:standin_browser> $<TARGET_FILE_DIR:high_pointers_host>
  VERBATIM)
suite_wine_test(high_pointers high_pointers_host DLLS Korvel Drubel TIMEOUT 180)
