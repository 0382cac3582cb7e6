# The Wine environment as a CTest fixture, and the function areas use to
# register their host programs.
#
#   suite_wine_test(<name> <exe target> [ARGS ...] [DLLS <dll targets...>] [TIMEOUT <s>])
#       Runs the Windows program under Wine in the environment; pass/fail is
#       its exit code. DLLS are copied next to the program after each build,
#       so it loads them from its own folder as a host would.
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(SUITE_ENV_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/env/suite_env.sh)
set(SUITE_ENV_DIR ${CMAKE_BINARY_DIR}/wine-env CACHE PATH "Folder of the Wine test environment")
set(SUITE_HARNESS_DIR ${CMAKE_CURRENT_LIST_DIR}/harness)

# The x64 build's programs run in a 64-bit prefix, which runs 32-bit ones too.
if(SUITE_ARCH STREQUAL "x64")
  set(SUITE_WINE_ARCH win64)
else()
  set(SUITE_WINE_ARCH win32)
endif()
add_test(NAME wine_env_start COMMAND bash ${SUITE_ENV_SCRIPT} start)
set_tests_properties(wine_env_start PROPERTIES
  FIXTURES_SETUP wine_env TIMEOUT 300 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_WINE_ARCH=${SUITE_WINE_ARCH}")
add_test(NAME wine_env_stop COMMAND bash ${SUITE_ENV_SCRIPT} stop)
set_tests_properties(wine_env_stop PROPERTIES
  FIXTURES_CLEANUP wine_env TIMEOUT 120 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR}")

# Host programs include "tests/wine/harness/wtest.h" and link this.
add_library(wtest_harness INTERFACE)
target_include_directories(wtest_harness INTERFACE ${CMAKE_SOURCE_DIR})
target_link_options(wtest_harness INTERFACE ${SUITE_LINK_STATIC})

# Copies the files of the named targets beside a host program at every
# build, so that the host always meets the libraries and programs just built
# (a copy made only when the host itself is linked again goes stale).
function(suite_copy_beside host)
  set(files)
  foreach(target ${ARGN})
    list(APPEND files $<TARGET_FILE:${target}>)
  endforeach()
  string(JOIN _ suffix ${ARGN})
  add_custom_target(${host}_beside_${suffix} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${files} $<TARGET_FILE_DIR:${host}>
    VERBATIM)
  add_dependencies(${host}_beside_${suffix} ${ARGN})
  add_dependencies(${host} ${host}_beside_${suffix})
endfunction()

function(suite_wine_test name exe)
  cmake_parse_arguments(W "" "TIMEOUT" "ARGS;DLLS" ${ARGN})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 300)
  endif()
  if(W_DLLS)
    suite_copy_beside(${exe} ${W_DLLS})
  endif()
  add_test(NAME ${name} COMMAND bash ${SUITE_ENV_SCRIPT} run $<TARGET_FILE:${exe}> ${W_ARGS})
  # One desktop: host tests that show windows must not run side by side.
  # The run itself is bounded a little below the CTest timeout.
  math(EXPR run_limit "${W_TIMEOUT} - 10")
  if(run_limit LESS 5)
    set(run_limit ${W_TIMEOUT})
  endif()
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT ${W_TIMEOUT} LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=${run_limit}")
endfunction()

#   suite_wine_script(<name> <script> [TIMEOUT <s>])
#       Runs a bash script that drives host programs in the environment, given
#       the environment's folder (SUITE_ENV_DIR) and this build's (BUILD_WIN).
function(suite_wine_script name script)
  cmake_parse_arguments(W "" "TIMEOUT" "" ${ARGN})
  if(NOT W_TIMEOUT)
    set(W_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND bash ${script})
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT ${W_TIMEOUT} LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};BUILD_WIN=${CMAKE_BINARY_DIR}")
endfunction()

# The harness under Wine: failures are reported and fail the program.
add_executable(wtest_selftest ${CMAKE_CURRENT_LIST_DIR}/env/wtest_selftest.cpp)
target_link_libraries(wtest_selftest PRIVATE wtest_harness)
add_test(NAME wtest_harness_reports_failures
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/env/expect_selftest.sh $<TARGET_FILE:wtest_selftest>)
set_tests_properties(wtest_harness_reports_failures PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 120 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=60")

# The environment itself: both printers under Wine, A the default, each job a
# PDF in its own printer's folder with the printed text on it.
add_executable(printer_env_host ${CMAKE_CURRENT_LIST_DIR}/env/printer_env_host.cpp)
target_link_libraries(printer_env_host PRIVATE wtest_harness winspool gdi32)
add_test(NAME wine_env_printers
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/env/expect_printer_env.sh $<TARGET_FILE:printer_env_host>)
set_tests_properties(wine_env_printers PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 180 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=150")

# The dialog helpers against real message boxes and windows.
add_executable(dialog_selftest ${CMAKE_CURRENT_LIST_DIR}/env/dialog_selftest.cpp)
target_link_libraries(dialog_selftest PRIVATE wtest_harness)
set_target_properties(dialog_selftest PROPERTIES WIN32_EXECUTABLE OFF)
suite_wine_test(wtest_dialog_helpers dialog_selftest TIMEOUT 120)

# The environment's start, reuse and stop in a folder of its own (once, in
# the 32-bit build: it is the same script for both).
if(NOT SUITE_ARCH STREQUAL "x64")
  add_test(NAME wine_env_lifecycle
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/env/lifecycle_test.sh ${CMAKE_BINARY_DIR}/wine-env-lifecycle)
  set_tests_properties(wine_env_lifecycle PROPERTIES TIMEOUT 300 LABELS wine RESOURCE_LOCK wine_desktop)
endif()
