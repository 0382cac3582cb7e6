# The public headers, the export lists and every example binding agree.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME devkit.bindings_agree_with_exports
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/devkit/check_bindings.py
                 --root ${CMAKE_SOURCE_DIR})
add_test(NAME devkit.binding_check_finds_mismatches
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/devkit/test_check_bindings.py -v)
set_tests_properties(devkit.bindings_agree_with_exports devkit.binding_check_finds_mismatches
                     PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)
