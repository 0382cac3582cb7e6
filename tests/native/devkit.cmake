# The public headers, the export lists and every example binding agree.
find_package(Python3 COMPONENTS Interpreter REQUIRED)
add_test(NAME devkit.bindings_agree_with_exports
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/devkit/check_bindings.py
                 --root ${CMAKE_SOURCE_DIR})
add_test(NAME devkit.binding_check_finds_mismatches
         COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tests/devkit/test_check_bindings.py -v)
set_tests_properties(devkit.bindings_agree_with_exports devkit.binding_check_finds_mismatches
                     PROPERTIES ENVIRONMENT PYTHONDONTWRITEBYTECODE=1)

# The C# declarations and their program compile (mono's C# compiler, when
# installed); the Python module parses as part of the binding check above.
find_program(DEVKIT_MCS NAMES mcs)
if(DEVKIT_MCS)
  add_test(NAME devkit.example_csharp_compiles
           COMMAND ${DEVKIT_MCS} -nologo -warnaserror -platform:x86
                   -out:${CMAKE_CURRENT_BINARY_DIR}/devkit_example_csharp.exe
                   ${CMAKE_SOURCE_DIR}/examples/csharp/Korvel.cs)
else()
  message(STATUS "devkit: mcs not found, the C# example is only checked for its declarations")
endif()

# The public headers beside the library's own declarations, and the query
# buffer sizes they promise.
suite_native_test(devkit_buffer_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/devkit_buffers_test.cpp
  LIBS korvel_core drubel_core)
target_include_directories(devkit_buffer_tests PRIVATE ${CMAKE_SOURCE_DIR}/tests/devkit/native_include
                           ${CMAKE_SOURCE_DIR}/include)
