# A user who may read HKEY_LOCAL_MACHINE\Software but not write it, as every
# program that is not elevated runs: with HKLM\Software's access list made
# read-only after the browser's setup, KorvelPrint prints and answers its
# queries, the page-setup export opens and confirms, and nothing under
# HKLM\Software changes. The host sets and puts back the access list, lists
# the keys and calls the page-setup export; the build's KorvelPrint.exe and
# Korvel.dll (of this build's bitness) are copied beside it.
set(LIMITED_USER_DIR ${CMAKE_CURRENT_LIST_DIR}/limited_user)
add_executable(limited_user_host ${LIMITED_USER_DIR}/limited_user_host.cpp)
target_link_libraries(limited_user_host PRIVATE wtest_harness winspool advapi32 user32)
suite_copy_beside(limited_user_host KorvelPrint Korvel standin_browser)
suite_wine_script(limited_user_read_only_hklm ${LIMITED_USER_DIR}/limited_user.sh)
