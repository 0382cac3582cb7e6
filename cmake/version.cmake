# Version information (VERSIONINFO) for the suite's binaries. The numbers come
# from SUITE_VERSION_* in the top CMakeLists.txt; the texts shared by every
# binary are set here once.

set(SUITE_COMPANY "Ostrova Quenby")
set(SUITE_COPYRIGHT "Copyright (C) 2026 Ostrova Quenby")
set(SUITE_VERSION_TEXT
    "${SUITE_VERSION_MAJOR}.${SUITE_VERSION_MINOR}.${SUITE_VERSION_PATCH}.${SUITE_VERSION_BUILD}")

# A binary's version information is in the language of its user interface:
# the resource's language (primary, sub), the translation (language id and
# the ANSI code page 1252) and the product's name in that language.
set(SUITE_VERSION_LANGUAGE_en 0x09 0x01 0x0409 "Ostrova Quenby Printing Suite")
set(SUITE_VERSION_LANGUAGE_it 0x10 0x01 0x0410 "Suite di stampa Ostrova Quenby")

set(SUITE_VERSION_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version.rc.in)

# suite_version_info(<target> DESCRIPTION <text> [TYPE DLL|APP] [LANGUAGE en|it])
# Generates <binary>_version.rc for the target's output file and compiles it
# into the target as a resource object of its own; GNU ld merges it with the
# target's other resource objects.
function(suite_version_info target)
  cmake_parse_arguments(VI "" "DESCRIPTION;TYPE;LANGUAGE" "" ${ARGN})
  if(NOT VI_DESCRIPTION)
    message(FATAL_ERROR "suite_version_info(${target}): DESCRIPTION is required")
  endif()
  if(NOT VI_TYPE)
    set(VI_TYPE DLL)
  endif()
  if(NOT VI_LANGUAGE)
    set(VI_LANGUAGE en)
  endif()
  if(NOT DEFINED SUITE_VERSION_LANGUAGE_${VI_LANGUAGE})
    message(FATAL_ERROR "suite_version_info(${target}): no language ${VI_LANGUAGE}")
  endif()
  list(GET SUITE_VERSION_LANGUAGE_${VI_LANGUAGE} 0 VI_LANG_PRIMARY)
  list(GET SUITE_VERSION_LANGUAGE_${VI_LANGUAGE} 1 VI_LANG_SUB)
  list(GET SUITE_VERSION_LANGUAGE_${VI_LANGUAGE} 2 VI_LANG_ID)
  list(GET SUITE_VERSION_LANGUAGE_${VI_LANGUAGE} 3 VI_PRODUCT_NAME)
  string(SUBSTRING ${VI_LANG_ID} 2 4 lang_hex)
  set(VI_BLOCK "${lang_hex}04E4")  # the language and code page 1252, in hex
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
