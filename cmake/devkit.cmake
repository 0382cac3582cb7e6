# What a host developer gets next to the binaries: import libraries for
# both DLLs (mingw and Microsoft formats), and the release package (zip with
# binaries, headers, import libraries, examples, user guide and checksums,
# plus an MSI when wixl is installed). Product build only.

if(NOT SUITE_PRODUCT_BUILD)
  return()
endif()

# Version information of the two binaries built in other folders (Drubel's
# own CMakeLists adds its own).
if(TARGET Korvel)
  suite_version_info(Korvel DESCRIPTION "Korvel web page printing library" TYPE DLL)
endif()
if(TARGET Glimmo)
  suite_version_info(Glimmo DESCRIPTION "Glimmo window snapshot printer" TYPE APP)
endif()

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
function(suite_import_library target def header)
  get_target_property(output_name ${target} OUTPUT_NAME)
  set(decorated ${SUITE_DEVKIT_LIB_DIR}/${output_name}.def)
  set(gnu_lib ${SUITE_DEVKIT_LIB_DIR}/lib${output_name}.a)
  set(ms_lib ${SUITE_DEVKIT_LIB_DIR}/${output_name}.lib)
  add_custom_command(
    OUTPUT ${decorated}
    COMMAND ${Python3_EXECUTABLE} ${SUITE_DEVKIT_SCRIPTS}/import_def.py ${def} ${header} ${decorated}
    DEPENDS ${def} ${header} ${SUITE_DEVKIT_SCRIPTS}/import_def.py ${SUITE_DEVKIT_SCRIPTS}/exports.py
    COMMENT "Decorated export list of ${output_name}.dll"
    VERBATIM)
  add_custom_command(
    OUTPUT ${gnu_lib}
    COMMAND ${SUITE_DLLTOOL} --kill-at --input-def ${decorated} --dllname ${output_name}.dll
            --output-lib ${gnu_lib}
    DEPENDS ${decorated}
    COMMENT "Import library lib${output_name}.a"
    VERBATIM)
  set(outputs ${gnu_lib})
  if(SUITE_LLVM_DLLTOOL)
    add_custom_command(
      OUTPUT ${ms_lib}
      COMMAND ${SUITE_LLVM_DLLTOOL} -m i386 -k -d ${decorated} -D ${output_name}.dll -l ${ms_lib}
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

set(SUITE_KORVEL_DEF ${CMAKE_SOURCE_DIR}/print_library/Korvel.def)
set(SUITE_DRUBEL_DEF ${CMAKE_SOURCE_DIR}/file_opener/Drubel.def)
if(TARGET Korvel AND EXISTS ${SUITE_KORVEL_DEF})
  suite_import_library(Korvel ${SUITE_KORVEL_DEF} ${CMAKE_SOURCE_DIR}/include/korvel.h)
endif()
if(TARGET Drubel)
  suite_import_library(Drubel ${SUITE_DRUBEL_DEF} ${CMAKE_SOURCE_DIR}/include/drubel.h)
endif()

# The release package needs all four binaries.
set(SUITE_PACKAGE_DIR ${CMAKE_BINARY_DIR}/package)
set(SUITE_PACKAGE_NAME PrintingSuite-${SUITE_VERSION_TEXT})
set(SUITE_PACKAGE_ZIP ${SUITE_PACKAGE_DIR}/${SUITE_PACKAGE_NAME}.zip)
set(SUITE_PACKAGE_MSI ${SUITE_PACKAGE_DIR}/${SUITE_PACKAGE_NAME}.msi)
if(TARGET Korvel AND TARGET Drubel AND TARGET Glimmo AND TARGET KorvelPrint AND EXISTS ${SUITE_KORVEL_DEF})
  set(msi_args "")
  if(SUITE_WIXL)
    set(msi_args --msi ${SUITE_PACKAGE_MSI} --wixl ${SUITE_WIXL})
  endif()
  set(lib_args "")
  foreach(lib ${SUITE_IMPORT_LIBS})
    list(APPEND lib_args --lib ${lib})
  endforeach()
  add_custom_target(devkit_package
    COMMAND bash ${SUITE_DEVKIT_SCRIPTS}/assemble.sh
            --source ${CMAKE_SOURCE_DIR}
            --name ${SUITE_PACKAGE_NAME}
            --version ${SUITE_VERSION_TEXT}
            --company ${SUITE_COMPANY}
            --out ${SUITE_PACKAGE_DIR}
            --bin $<TARGET_FILE:Korvel> --bin $<TARGET_FILE:Drubel> --bin $<TARGET_FILE:Glimmo>
            --bin $<TARGET_FILE:KorvelPrint>
            ${lib_args} ${msi_args}
    DEPENDS Korvel Drubel Glimmo KorvelPrint devkit_import_libs
    COMMENT "Release package ${SUITE_PACKAGE_NAME}"
    VERBATIM)
  add_dependencies(devkit_package Korvel Drubel Glimmo KorvelPrint devkit_import_libs)
  set(SUITE_HAVE_PACKAGE ON)
else()
  message(STATUS "devkit: no release package until Korvel, Drubel, Glimmo and KorvelPrint are all built")
  set(SUITE_HAVE_PACKAGE OFF)
endif()
