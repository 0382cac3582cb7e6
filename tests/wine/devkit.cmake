# What a host developer gets, tried the way a host developer would: C hosts
# linked against the import libraries (mingw and Microsoft formats), the
# version information of the four binaries, the example that binds by name,
# and the release package unpacked.
set(DEVKIT_TEST_DIR ${CMAKE_CURRENT_LIST_DIR}/devkit)

# The headers in strict C90 and C++11, with the platform's COM declarations.
add_library(devkit_header_check OBJECT ${DEVKIT_TEST_DIR}/header_check.c ${DEVKIT_TEST_DIR}/header_check.cpp)
target_include_directories(devkit_header_check PRIVATE ${CMAKE_SOURCE_DIR}/include)

set_target_properties(devkit_header_check PROPERTIES C_STANDARD 90 C_EXTENSIONS OFF CXX_STANDARD 11
                      CXX_EXTENSIONS OFF)
target_compile_options(devkit_header_check PRIVATE -pedantic -Werror)

# Sets and restores the browser version for hosts that do not do it themselves.
add_executable(devkit_browser_version ${DEVKIT_TEST_DIR}/browser_version.c)
target_link_options(devkit_browser_version PRIVATE ${SUITE_LINK_STATIC})
set(DEVKIT_RUN_HOST bash ${DEVKIT_TEST_DIR}/run_host.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:devkit_browser_version>)

# A C host linked with libKorvel.a and libDrubel.a.
add_executable(devkit_link_host ${DEVKIT_TEST_DIR}/link_host.c)
target_include_directories(devkit_link_host PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(devkit_link_host PRIVATE ${SUITE_DEVKIT_LIB_DIR}/libKorvel.a
                      ${SUITE_DEVKIT_LIB_DIR}/libDrubel.a winspool advapi32)
target_link_options(devkit_link_host PRIVATE ${SUITE_LINK_STATIC})
set_target_properties(devkit_link_host PROPERTIES C_STANDARD 99 LINK_DEPENDS
  "${SUITE_DEVKIT_LIB_DIR}/libKorvel.a;${SUITE_DEVKIT_LIB_DIR}/libDrubel.a")
add_dependencies(devkit_link_host devkit_import_libs)
suite_wine_test(devkit.link_host_mingw_import_libs devkit_link_host DLLS Korvel Drubel TIMEOUT 180)

# The same calls through Korvel.lib and Drubel.lib, linked by lld-link with no
# C runtime and a kernel32.lib of our own.
find_program(DEVKIT_CLANG NAMES clang clang-16 clang-15 clang-14)
find_program(DEVKIT_LLD_LINK NAMES lld-link lld-link-16 lld-link-15 lld-link-14)
if(SUITE_LLVM_DLLTOOL AND DEVKIT_CLANG AND DEVKIT_LLD_LINK)
  set(msvc_dir ${CMAKE_CURRENT_BINARY_DIR}/devkit_msvc)
  file(MAKE_DIRECTORY ${msvc_dir})
  if(SUITE_ARCH STREQUAL "x64")
    # x64 names carry no argument sizes.
    file(WRITE ${msvc_dir}/kernel32.def.in
         "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess\n    GetStdHandle\n    WriteFile\n"
         "    lstrlenA\n    lstrcmpA\n    GetCommandLineA\n")
    set(msvc_target x86_64-w64-mingw32)
  else()
    file(WRITE ${msvc_dir}/kernel32.def.in
         "LIBRARY kernel32.dll\nEXPORTS\n    ExitProcess@4\n    GetStdHandle@4\n    WriteFile@20\n"
         "    lstrlenA@4\n    lstrcmpA@8\n    GetCommandLineA@0\n")
    set(msvc_target i686-w64-mingw32)
  endif()
  configure_file(${msvc_dir}/kernel32.def.in ${msvc_dir}/kernel32.def COPYONLY)
  add_custom_command(
    OUTPUT ${msvc_dir}/msvc_host.exe
    COMMAND ${SUITE_LLVM_DLLTOOL} -m ${SUITE_LLVM_MACHINE} -k -d ${msvc_dir}/kernel32.def
            -l ${msvc_dir}/kernel32.lib
    COMMAND ${DEVKIT_CLANG} --target=${msvc_target} -ffreestanding -fno-stack-protector -Wall -Werror
            -I${CMAKE_SOURCE_DIR}/include -c ${DEVKIT_TEST_DIR}/msvc_host.c
            -o ${msvc_dir}/msvc_host.obj
    COMMAND ${DEVKIT_LLD_LINK} /nologo /nodefaultlib /entry:devkit_entry /subsystem:console
            /out:${msvc_dir}/msvc_host.exe ${msvc_dir}/msvc_host.obj
            ${SUITE_DEVKIT_LIB_DIR}/Korvel.lib ${SUITE_DEVKIT_LIB_DIR}/Drubel.lib ${msvc_dir}/kernel32.lib
    COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:Korvel> $<TARGET_FILE:Drubel> ${msvc_dir}
    DEPENDS ${DEVKIT_TEST_DIR}/msvc_host.c ${CMAKE_SOURCE_DIR}/include/korvel.h
            ${CMAKE_SOURCE_DIR}/include/drubel.h ${msvc_dir}/kernel32.def devkit_import_libs Korvel Drubel
    COMMENT "A host linked by lld-link against Korvel.lib and Drubel.lib"
    VERBATIM)
  add_custom_target(devkit_msvc_host ALL DEPENDS ${msvc_dir}/msvc_host.exe)
  add_test(NAME devkit.link_host_microsoft_import_libs
           COMMAND ${DEVKIT_RUN_HOST} ${msvc_dir}/msvc_host.exe --paper)
  set_tests_properties(devkit.link_host_microsoft_import_libs PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 200 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=60")
endif()

# Version information of the four binaries, read back next to a host.
add_executable(devkit_version_host ${DEVKIT_TEST_DIR}/version_host.cpp)
target_include_directories(devkit_version_host PRIVATE ${CMAKE_SOURCE_DIR}/include)
target_link_libraries(devkit_version_host PRIVATE wtest_harness version)
target_compile_definitions(devkit_version_host PRIVATE
  DEVKIT_VERSION_MAJOR=${SUITE_VERSION_MAJOR} DEVKIT_VERSION_MINOR=${SUITE_VERSION_MINOR}
  DEVKIT_VERSION_PATCH=${SUITE_VERSION_PATCH} DEVKIT_VERSION_BUILD=${SUITE_VERSION_BUILD}
  "DEVKIT_VERSION_TEXT=\"${SUITE_VERSION_TEXT}\"" "DEVKIT_COMPANY=\"${SUITE_COMPANY}\""
  "DEVKIT_COPYRIGHT=\"${SUITE_COPYRIGHT}\"")
# (The x64 build makes the two libraries only.)
if(NOT SUITE_ARCH STREQUAL "x64")
  suite_copy_beside(devkit_version_host Glimmo KorvelPrint)
endif()
suite_wine_test(devkit.version_information devkit_version_host DLLS Korvel Drubel TIMEOUT 120)

# The example that binds the exports by name, run as it is.
add_executable(devkit_bind_by_name ${CMAKE_SOURCE_DIR}/examples/c/bind_by_name.c)
set_target_properties(devkit_bind_by_name PROPERTIES C_STANDARD 99)
target_compile_options(devkit_bind_by_name PRIVATE -Werror)
target_link_options(devkit_bind_by_name PRIVATE ${SUITE_LINK_STATIC})
suite_copy_beside(devkit_bind_by_name Korvel Drubel)
add_test(NAME devkit.example_binds_by_name
         COMMAND bash ${DEVKIT_TEST_DIR}/example_test.sh ${SUITE_ENV_SCRIPT}
                 $<TARGET_FILE:devkit_browser_version> $<TARGET_FILE:devkit_bind_by_name>)
set_tests_properties(devkit.example_binds_by_name PROPERTIES
  FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 200 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=60")

# The same example printing a page through the Unicode entry, with the
# stand-in browser control (32-bit build).
if(NOT SUITE_ARCH STREQUAL "x64")
  add_test(NAME devkit.example_prints_through_the_unicode_entry
           COMMAND bash ${DEVKIT_TEST_DIR}/example_print_test.sh ${SUITE_ENV_SCRIPT}
                   $<TARGET_FILE:devkit_browser_version> $<TARGET_FILE:devkit_bind_by_name>
                   $<TARGET_FILE:standin_browser> ${CMAKE_SOURCE_DIR}/examples/sample_report.html)
  set_tests_properties(devkit.example_prints_through_the_unicode_entry PROPERTIES
    FIXTURES_REQUIRED wine_env RESOURCE_LOCK wine_desktop TIMEOUT 200 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=120")
endif()

# The x64 build tries the package of the 32-bit build (SUITE_WIN32_BUILD):
# its x64 libraries and import libraries, with the C examples built by their
# x64 build lines and run under 64-bit Wine.
if(SUITE_ARCH STREQUAL "x64")
  if(SUITE_WIN32_BUILD)
    # The package as the 32-bit build makes it (up to date when its own tests ran).
    add_test(NAME devkit.package_x64_package_build
             COMMAND ${CMAKE_COMMAND} --build ${SUITE_WIN32_BUILD} --target devkit_package)
    set_tests_properties(devkit.package_x64_package_build PROPERTIES
      FIXTURES_SETUP devkit_package_x64 TIMEOUT 300 LABELS wine)
    add_test(NAME devkit.package_x64_builds_and_runs_its_examples
             COMMAND bash ${DEVKIT_TEST_DIR}/package_x64_test.sh ${SUITE_ENV_SCRIPT}
                     $<TARGET_FILE:devkit_browser_version>
                     ${SUITE_WIN32_BUILD}/package/PrintingSuite-${SUITE_VERSION_TEXT}.zip
                     ${CMAKE_CURRENT_BINARY_DIR}/devkit_package_x64_test)
    set_tests_properties(devkit.package_x64_builds_and_runs_its_examples PROPERTIES
      FIXTURES_REQUIRED "wine_env;devkit_package_x64" RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
      ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=60")
    # The 32-bit MSI on 64-bit Windows: where it installs without a folder
    # given, and that removal leaves none behind (Glimmo, a 32-bit program,
    # is tried by the 32-bit build's MSI test).
    if(SUITE_WIXL)
      add_executable(devkit_msi_host ${DEVKIT_TEST_DIR}/msi_host.cpp)
      target_link_libraries(devkit_msi_host PRIVATE wtest_harness advapi32)
      add_test(NAME devkit.package_msi_on_64_bit_windows_installs_and_removes
               COMMAND bash ${DEVKIT_TEST_DIR}/msi_test.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:devkit_msi_host>
                       ${SUITE_WIN32_BUILD}/package/PrintingSuite-${SUITE_VERSION_TEXT}.zip
                       ${SUITE_WIN32_BUILD}/package/PrintingSuite-${SUITE_VERSION_TEXT}.msi
                       ${CMAKE_CURRENT_BINARY_DIR}/devkit_msi_x64_test msi_without_a_folder)
      set_tests_properties(devkit.package_msi_on_64_bit_windows_installs_and_removes PROPERTIES
        FIXTURES_REQUIRED "wine_env;devkit_package_x64" RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
        ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=280")
    endif()
  endif()
  return()
endif()

# The release package, unpacked: its examples built with their own build
# lines and run, its .def files made into import libraries again.
add_test(NAME devkit.package_build COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target devkit_package)
set_tests_properties(devkit.package_build PROPERTIES FIXTURES_SETUP devkit_package TIMEOUT 300 LABELS wine)
add_test(NAME devkit.package_unpacked_builds_and_runs_its_examples
         COMMAND bash ${DEVKIT_TEST_DIR}/package_test.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:devkit_browser_version>
                 ${SUITE_PACKAGE_ZIP} ${CMAKE_CURRENT_BINARY_DIR}/devkit_package_test)
set_tests_properties(devkit.package_unpacked_builds_and_runs_its_examples PROPERTIES
  FIXTURES_REQUIRED "wine_env;devkit_package" RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
  ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=60")
# Its binaries carry no debug information and name their debug files, which
# the debug archive holds, by name and checksum.
add_test(NAME devkit.package_debug_information
         COMMAND ${Python3_EXECUTABLE} ${DEVKIT_TEST_DIR}/check_debug_split.py
                 ${SUITE_PACKAGE_ZIP} ${SUITE_PACKAGE_DEBUG_ZIP})
set_tests_properties(devkit.package_debug_information PROPERTIES
  FIXTURES_REQUIRED devkit_package TIMEOUT 60 LABELS pe)

# The MSI under Wine's msiexec, on a fresh machine and after Glimmo made
# the maker's key volatile.
if(SUITE_WIXL)
  add_executable(devkit_msi_host ${DEVKIT_TEST_DIR}/msi_host.cpp)
  target_link_libraries(devkit_msi_host PRIVATE wtest_harness advapi32)
  add_test(NAME devkit.package_msi_installs_and_removes
           COMMAND bash ${DEVKIT_TEST_DIR}/msi_test.sh ${SUITE_ENV_SCRIPT} $<TARGET_FILE:devkit_msi_host>
                   ${SUITE_PACKAGE_ZIP} ${SUITE_PACKAGE_MSI} ${CMAKE_CURRENT_BINARY_DIR}/devkit_msi_test)
  set_tests_properties(devkit.package_msi_installs_and_removes PROPERTIES
    FIXTURES_REQUIRED "wine_env;devkit_package" RESOURCE_LOCK wine_desktop TIMEOUT 300 LABELS wine
    ENVIRONMENT "SUITE_ENV_DIR=${SUITE_ENV_DIR};SUITE_RUN_TIMEOUT=280")
endif()
