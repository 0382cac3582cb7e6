# The product build: PE32 i386 (and PE32+ x64 for the libraries), ANSI (never UNICODE), the C++ runtime linked
# statically, exports from .def files, and lean release binaries.
#
# Everything is compiled for size, with debug information, each function and
# datum in a section of its own so that the linker drops what nothing uses.
# After the link a release binary's debug information moves into
# <binary>.debug beside it; the binary keeps a .gnu_debuglink section that
# names that file with its checksum, which debuggers follow.
#
# The i386 target computes with the x87 unit, whose registers hold more than
# a double: -ffloat-store rounds every floating-point variable to a double
# where it is set, as the unoptimised build does and as the native build's
# doubles are, so that optimisation changes no result (0.3 inches read from
# a text stays 300 thousandths, not 299).

add_compile_definitions(WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0501 WINVER=0x0501)
set(SUITE_LINK_STATIC -static-libgcc -static-libstdc++ -static)

# The x64 build (cmake/mingw-x86_64.cmake) makes the two libraries for 64-bit
# hosts from the same sources: PE32+, computing in SSE registers that hold a
# double exactly (no -ffloat-store needed), for the oldest 64-bit Windows
# (5.2, the x64 editions of XP and Server 2003), relocatable anywhere in the
# 64-bit address space (high-entropy ASLR), so a pointer cut to 32 bits fails.
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(SUITE_ARCH x64)
  add_compile_options(-Os -g -ffunction-sections -fdata-sections)
  set(SUITE_ARCH_LINK_OPTIONS -Wl,--dynamicbase -Wl,--high-entropy-va -Wl,--nxcompat
      -Wl,--major-os-version,5 -Wl,--minor-os-version,2
      -Wl,--major-subsystem-version,5 -Wl,--minor-subsystem-version,2)
else()
  set(SUITE_ARCH x86)
  add_compile_options(-Os -ffloat-store -g -ffunction-sections -fdata-sections)
  set(SUITE_ARCH_LINK_OPTIONS "")
endif()

find_program(SUITE_OBJCOPY NAMES ${TOOLCHAIN_PREFIX}-objcopy i686-w64-mingw32-objcopy REQUIRED)

# Linked into every release binary in place of the runtime's verbose
# terminate handler and the demangler it brings.
add_library(suite_terminate_handler OBJECT ${CMAKE_SOURCE_DIR}/platform/win32/terminate_handler.cpp)

# Release binaries in the order they were declared (the package takes them all).
set_property(GLOBAL PROPERTY SUITE_RELEASE_BINARIES "")

function(suite_release_binary target kind)
  cmake_parse_arguments(R "" "DESCRIPTION;LANGUAGE" "" ${ARGN})
  set(file_type APP)
  if(kind STREQUAL "DLL")
    set_target_properties(${target} PROPERTIES PREFIX "" OUTPUT_NAME ${target})
    set(file_type DLL)
  elseif(kind STREQUAL "APP")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
    target_link_options(${target} PRIVATE -mwindows)
  elseif(kind STREQUAL "CONSOLE")
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target})
  else()
    message(FATAL_ERROR "suite_release_binary(${target}): the kind is DLL, APP (a GUI program) or CONSOLE")
  endif()
  suite_version_info(${target} DESCRIPTION "${R_DESCRIPTION}" TYPE ${file_type} LANGUAGE "${R_LANGUAGE}")
  target_link_libraries(${target} PRIVATE suite_terminate_handler)
  # The link map tells what each archive member brought in (bench/size/binary_size.py).
  target_link_options(${target} PRIVATE ${SUITE_LINK_STATIC} -Wl,--gc-sections
                      -Wl,-Map=$<TARGET_FILE:${target}>.map ${SUITE_ARCH_LINK_OPTIONS})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${SUITE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> $<TARGET_FILE:${target}>.debug
    COMMAND ${SUITE_OBJCOPY} --strip-all $<TARGET_FILE:${target}>
    COMMAND ${SUITE_OBJCOPY} --add-gnu-debuglink=$<TARGET_FILE:${target}>.debug $<TARGET_FILE:${target}>
    COMMENT "Release form of ${target}: stripped, its debug information in $<TARGET_FILE_NAME:${target}>.debug"
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY SUITE_RELEASE_BINARIES ${target})
endfunction()
