# Version information (VERSIONINFO) for the suite's binaries. The numbers come
# from SUITE_VERSION_* in the top CMakeLists.txt; the texts shared by every
# binary are set here once.

set(SUITE_COMPANY "Ostrova Quenby")
set(SUITE_PRODUCT_NAME "Ostrova Quenby Printing Suite")
set(SUITE_COPYRIGHT "Copyright (C) 2026 Ostrova Quenby")
set(SUITE_VERSION_TEXT
    "${SUITE_VERSION_MAJOR}.${SUITE_VERSION_MINOR}.${SUITE_VERSION_PATCH}.${SUITE_VERSION_BUILD}")

set(SUITE_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

# suite_version_info(<target> DESCRIPTION <text> [TYPE DLL|APP])
# Generates <binary>_version.rc for the target's output file and compiles it
# into the target as a resource object of its own; GNU ld merges it with the
# target's other resource objects.
function(suite_version_info target)
  cmake_parse_arguments(VI "" "DESCRIPTION;TYPE" "" ${ARGN})
  if(NOT SUITE_PRODUCT_BUILD)
    return()
  endif()
  if(NOT VI_DESCRIPTION)
    message(FATAL_ERROR "suite_version_info(${target}): DESCRIPTION is required")
  endif()
  if(NOT VI_TYPE)
    set(VI_TYPE DLL)
  endif()
  if(VI_TYPE STREQUAL "DLL")
    set(VI_FILE_TYPE "0x2  // VFT_DLL")
    set(suffix ".dll")
  elseif(VI_TYPE STREQUAL "APP")
    set(VI_FILE_TYPE "0x1  // VFT_APP")
    set(suffix ".exe")
  else()
    message(FATAL_ERROR "suite_version_info(${target}): TYPE must be DLL or APP")
  endif()
  get_target_property(output_name ${target} OUTPUT_NAME)
  if(NOT output_name)
    set(output_name ${target})
  endif()
  set(VI_FILE_NAME "${output_name}${suffix}")
  set(VI_INTERNAL_NAME "${output_name}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${output_name}_version.rc)
  configure_file(${SUITE_VERSION_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
