# What a host developer gets next to the binaries: import libraries for both
# DLLs (mingw and Microsoft formats), and the release package (zip with the
# stripped binaries, headers, import libraries, examples, user guide and
# checksums; a second zip with the binaries' debug information; an MSI when
# wixl is installed). Product build only, read after the deliverables.

find_package(Python3 COMPONENTS Interpreter REQUIRED)
find_program(SUITE_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool i686-w64-mingw32-dlltool REQUIRED)
find_program(SUITE_LLVM_DLLTOOL NAMES llvm-dlltool llvm-dlltool-16 llvm-dlltool-15 llvm-dlltool-14)
find_program(SUITE_WIXL NAMES wixl)

set(SUITE_DEVKIT_DIR ${CMAKE_BINARY_DIR}/devkit)
set(SUITE_DEVKIT_LIB_DIR ${SUITE_DEVKIT_DIR}/lib)
file(MAKE_DIRECTORY ${SUITE_DEVKIT_LIB_DIR})
set(SUITE_DEVKIT_SCRIPTS ${CMAKE_SOURCE_DIR}/scripts/devkit)

add_custom_target(devkit_import_libs ALL)
set(SUITE_IMPORT_LIBS "")

# suite_import_library(<dll target> <exports .def> <public header>)
# The .def lists the undecorated names the DLL exports; the header gives each
# export's calling convention and arguments, from which the stdcall names get
# their @N so that a host's _Name@N references bind to the plain export.
# x64 has one calling convention and no decoration: there the import
# libraries are made from the .def as it is.
if(SUITE_ARCH STREQUAL "x64")
  set(SUITE_LLVM_MACHINE i386:x86-64)
else()
  set(SUITE_LLVM_MACHINE i386)
endif()

function(suite_import_library target def header)
  get_target_property(output_name ${target} OUTPUT_NAME)
  set(decorated ${SUITE_DEVKIT_LIB_DIR}/${output_name}.def)
  set(gnu_lib ${SUITE_DEVKIT_LIB_DIR}/lib${output_name}.a)
  set(ms_lib ${SUITE_DEVKIT_LIB_DIR}/${output_name}.lib)
  if(SUITE_ARCH STREQUAL "x64")
    add_custom_command(
      OUTPUT ${decorated}
      COMMAND ${CMAKE_COMMAND} -E copy ${def} ${decorated}
      DEPENDS ${def}
      COMMENT "Export list of the x64 ${output_name}.dll"
      VERBATIM)
    set(kill_at "")
  else()
    add_custom_command(
      OUTPUT ${decorated}
      COMMAND ${Python3_EXECUTABLE} ${SUITE_DEVKIT_SCRIPTS}/import_def.py ${def} ${header} ${decorated}
      DEPENDS ${def} ${header} ${SUITE_DEVKIT_SCRIPTS}/import_def.py ${SUITE_DEVKIT_SCRIPTS}/exports.py
      COMMENT "Decorated export list of ${output_name}.dll"
      VERBATIM)
    set(kill_at --kill-at)
  endif()
  add_custom_command(
    OUTPUT ${gnu_lib}
    COMMAND ${SUITE_DLLTOOL} ${kill_at} --input-def ${decorated} --dllname ${output_name}.dll
            --output-lib ${gnu_lib}
    DEPENDS ${decorated}
    COMMENT "Import library lib${output_name}.a"
    VERBATIM)
  set(outputs ${gnu_lib})
  if(SUITE_LLVM_DLLTOOL)
    add_custom_command(
      OUTPUT ${ms_lib}
      COMMAND ${SUITE_LLVM_DLLTOOL} -m ${SUITE_LLVM_MACHINE} -k -d ${decorated} -D ${output_name}.dll -l ${ms_lib}
      DEPENDS ${decorated}
      COMMENT "Import library ${output_name}.lib"
      VERBATIM)
    list(APPEND outputs ${ms_lib})
  else()
    message(WARNING "llvm-dlltool not found: no ${output_name}.lib for the Microsoft linker")
  endif()
  add_custom_target(${output_name}_import_lib DEPENDS ${outputs})
  add_dependencies(devkit_import_libs ${output_name}_import_lib)
  set(SUITE_IMPORT_LIBS ${SUITE_IMPORT_LIBS} ${outputs} PARENT_SCOPE)
endfunction()

suite_import_library(Korvel ${CMAKE_SOURCE_DIR}/print_library/Korvel.def ${CMAKE_SOURCE_DIR}/include/korvel.h)
suite_import_library(Drubel ${CMAKE_SOURCE_DIR}/file_opener/Drubel.def ${CMAKE_SOURCE_DIR}/include/drubel.h)

# The x64 build ends here: its libraries, import libraries and debug files
# go into the package of the 32-bit build (SUITE_X64_BUILD there).
if(SUITE_ARCH STREQUAL "x64")
  return()
endif()

# The release package: every release binary, stripped, and its debug file;
# with SUITE_X64_BUILD (the folder of the x64 build, built first) the x64
# libraries under bin/x64 and their import libraries under lib/x64.
set(SUITE_X64_BUILD "" CACHE PATH "Folder of the x64 build whose libraries the package carries")
set(SUITE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(SUITE_PACKAGE_NAME PrintingSuite-${SUITE_VERSION_TEXT})
set(SUITE_PACKAGE_ZIP ${SUITE_PACKAGE_DIR}/${SUITE_PACKAGE_NAME}.zip)
set(SUITE_PACKAGE_DEBUG_ZIP ${SUITE_PACKAGE_DIR}/${SUITE_PACKAGE_NAME}-debug.zip)
set(SUITE_PACKAGE_MSI ${SUITE_PACKAGE_DIR}/${SUITE_PACKAGE_NAME}.msi)
get_property(release_binaries GLOBAL PROPERTY SUITE_RELEASE_BINARIES)
set(package_args "")
foreach(binary ${release_binaries})
  list(APPEND package_args --bin $<TARGET_FILE:${binary}>)
endforeach()
foreach(lib ${SUITE_IMPORT_LIBS})
  list(APPEND package_args --lib ${lib})
endforeach()
if(SUITE_X64_BUILD)
  foreach(file print_library/Korvel.dll file_opener/Drubel.dll)
    list(APPEND package_args --bin-x64 ${SUITE_X64_BUILD}/${file})
  endforeach()
  foreach(file libKorvel.a libDrubel.a Korvel.lib Drubel.lib)
    list(APPEND package_args --lib-x64 ${SUITE_X64_BUILD}/devkit/lib/${file})
  endforeach()
else()
  message(WARNING "SUITE_X64_BUILD is not set: the package will carry no x64 libraries")
endif()
if(SUITE_WIXL)
  list(APPEND package_args --msi ${SUITE_PACKAGE_MSI} --wixl ${SUITE_WIXL})
endif()
add_custom_target(devkit_package
  COMMAND bash ${SUITE_DEVKIT_SCRIPTS}/assemble.sh
          --source ${CMAKE_SOURCE_DIR}
          --name ${SUITE_PACKAGE_NAME}
          --version ${SUITE_VERSION_TEXT}
          --company ${SUITE_COMPANY}
          --out ${SUITE_PACKAGE_DIR}
          ${package_args}
  DEPENDS ${release_binaries} devkit_import_libs
  COMMENT "Release package ${SUITE_PACKAGE_NAME}"
  VERBATIM)
add_dependencies(devkit_package ${release_binaries} devkit_import_libs)
