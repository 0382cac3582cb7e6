# The facts of the release binaries that hosts and old systems depend on:
# machine, PE32, a system version Windows 95/98 and NT 4.0 load, subsystem,
# the exact export table, and imports: only system DLLs and msvcrt, and only
# the functions listed in allowed_imports.txt. A new import fails the check
# until it is listed there (with a word on why it is safe on those systems).
# The x64 libraries: machine AMD64, PE32+, the oldest 64-bit Windows (5.2),
# high-entropy ASLR, the same exports, and an import list of their own.
set(SUITE_PE_CHECK ${CMAKE_CURRENT_LIST_DIR}/pe_check.py)
if(SUITE_ARCH STREQUAL "x64")
  set(SUITE_ALLOWED_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/allowed_imports_x64.txt)
else()
  set(SUITE_ALLOWED_IMPORTS ${CMAKE_CURRENT_LIST_DIR}/allowed_imports.txt)
endif()

# suite_pe_check(<target> SUBSYSTEM <gui|console|dll> [EXPORTS <name@ordinal|name ...>] [NAMES_ONLY])
function(suite_pe_check target)
  cmake_parse_arguments(P "NAMES_ONLY" "SUBSYSTEM" "EXPORTS" ${ARGN})
  set(cmd ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:${target}> --subsystem ${P_SUBSYSTEM}
          --arch ${SUITE_ARCH} --imports-allowed ${SUITE_ALLOWED_IMPORTS} --exports ${P_EXPORTS})
  if(P_NAMES_ONLY)
    list(APPEND cmd --names-only)
  endif()
  add_test(NAME pe_check_${target} COMMAND ${cmd} --show)
  set_tests_properties(pe_check_${target} PROPERTIES TIMEOUT 60 LABELS pe)
endfunction()

suite_pe_check(Korvel SUBSYSTEM dll NAMES_ONLY EXPORTS
  KorvelExecWBPrint KorvelExecWBPreview KorvelExecWBPrintList KorvelExecWBPreviewList
  KorvelExecWBPageSetup KorvelGetMargins KorvelGetPaperSize KorvelGetPaperName
  KorvelGetOrientation KorvelGetCopies KorvelGetPrinterName KorvelDummy
  KorvelExecWBPrintW KorvelExecWBPreviewW KorvelExecWBPrintListW KorvelExecWBPreviewListW
  KorvelExecWBPageSetupW KorvelGetMarginsW KorvelGetPaperSizeW KorvelGetPaperNameW
  KorvelGetPrinterNameW
  DllGetClassObject DllCanUnloadNow DllRegisterServer)
suite_pe_check(Drubel SUBSYSTEM dll EXPORTS VediFile@1 VediFileW@2)
if(NOT SUITE_ARCH STREQUAL "x64")
  suite_pe_check(Glimmo SUBSYSTEM gui EXPORTS)
  suite_pe_check(KorvelPrint SUBSYSTEM console EXPORTS)
endif()

# The list holds nothing that no release binary imports, so it stays the
# exact record of what the binaries need.
if(SUITE_ARCH STREQUAL "x64")
  set(release_binaries Korvel Drubel)
else()
  get_property(release_binaries GLOBAL PROPERTY SUITE_RELEASE_BINARIES)
endif()
set(release_files "")
foreach(binary ${release_binaries})
  list(APPEND release_files $<TARGET_FILE:${binary}>)
endforeach()
add_test(NAME pe_allowed_imports_are_all_used
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} --unlisted-in ${SUITE_ALLOWED_IMPORTS} ${release_files})
set_tests_properties(pe_allowed_imports_are_all_used PROPERTIES TIMEOUT 60 LABELS pe)

if(SUITE_ARCH STREQUAL "x64")
  # The checker tells the two kinds apart: the x64 library fails the 32-bit
  # facts, and a 32-bit library of the 32-bit build (SUITE_WIN32_BUILD) the x64 ones.
  add_test(NAME pe_check_rejects_x64_as_x86
    COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:Drubel> --subsystem dll --arch x86)
  set_tests_properties(pe_check_rejects_x64_as_x86 PROPERTIES
    PASS_REGULAR_EXPRESSION "FAIL machine is i386 \\(0x8664\\)" TIMEOUT 60 LABELS pe)
  if(SUITE_WIN32_BUILD)
    add_test(NAME pe_check_rejects_x86_as_x64
      COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} ${SUITE_WIN32_BUILD}/file_opener/Drubel.dll
              --subsystem dll --arch x64)
    set_tests_properties(pe_check_rejects_x86_as_x64 PROPERTIES
      PASS_REGULAR_EXPRESSION "FAIL machine is AMD64 \\(0x14c\\)" TIMEOUT 60 LABELS pe)
  endif()
  # Their sizes as shipped (stripped), from the size report.
  add_test(NAME size_x64_libraries_within_their_limits
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/bench/size/binary_size.py ${CMAKE_BINARY_DIR} --top 3
            --limit x64/Korvel.dll=400 --limit x64/Drubel.dll=20)
  set_tests_properties(size_x64_libraries_within_their_limits PROPERTIES TIMEOUT 60 LABELS pe)
  return()
endif()

# The checker itself must reject what it exists to reject: a console program
# asked to be a GUI one, and a library that needs the compiler's runtime DLLs.
add_executable(pe_fixture_console ${CMAKE_CURRENT_LIST_DIR}/env/pe_fixture.cpp)
target_link_options(pe_fixture_console PRIVATE ${SUITE_LINK_STATIC})
add_library(pe_fixture_shared_runtime SHARED ${CMAKE_CURRENT_LIST_DIR}/env/pe_fixture.cpp)
target_compile_definitions(pe_fixture_shared_runtime PRIVATE PE_FIXTURE_LIBRARY)
target_link_options(pe_fixture_shared_runtime PRIVATE -shared-libgcc)
# Each names the finding it must report, so a checker that fails for another
# reason (a missing file, a crash) does not pass for it.
add_test(NAME pe_check_rejects_console_as_gui
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_console> --subsystem gui)
add_test(NAME pe_check_rejects_runtime_imports
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_shared_runtime> --subsystem dll)
add_test(NAME pe_check_rejects_wrong_exports
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_shared_runtime> --subsystem dll
          --exports PeFixtureValue@2 --allow-import libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
add_test(NAME pe_check_rejects_dll_as_gui
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_shared_runtime> --subsystem gui
          --allow-import libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
set_tests_properties(pe_check_rejects_console_as_gui PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL a GUI program \\(subsystem 3" TIMEOUT 60 LABELS pe)
set_tests_properties(pe_check_rejects_runtime_imports PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL imports only system DLLs and msvcrt \\(foreign: [^)]*lib(stdc|gcc)" TIMEOUT 60 LABELS pe)
set_tests_properties(pe_check_rejects_wrong_exports PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL exports exactly PeFixtureValue@2 \\(got PeFixtureValue@1\\)" TIMEOUT 60 LABELS pe)
set_tests_properties(pe_check_rejects_dll_as_gui PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL a GUI program \\(subsystem [0-9]+, dll flag True" TIMEOUT 60 LABELS pe)
add_test(NAME pe_check_rejects_dll_as_console
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_shared_runtime> --subsystem console
          --allow-import libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
set_tests_properties(pe_check_rejects_dll_as_console PROPERTIES
  PASS_REGULAR_EXPRESSION "FAIL a console program \\(subsystem [0-9]+, dll flag True" TIMEOUT 60 LABELS pe)
# ...and accept the same fixture when told the truth about it.
add_test(NAME pe_check_accepts_true_facts
  COMMAND ${Python3_EXECUTABLE} ${SUITE_PE_CHECK} $<TARGET_FILE:pe_fixture_shared_runtime> --subsystem dll
          --exports PeFixtureValue@1 --allow-import libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
set_tests_properties(pe_check_accepts_true_facts PROPERTIES TIMEOUT 60 LABELS pe)

# A new import fails until it is listed, and a listed function that nothing
# imports is reported: the same console program with and without one more
# call, against the list of the program without it.
add_executable(pe_fixture_new_import ${CMAKE_CURRENT_LIST_DIR}/env/pe_fixture.cpp)
target_compile_definitions(pe_fixture_new_import PRIVATE PE_FIXTURE_NEW_IMPORT)
target_link_options(pe_fixture_new_import PRIVATE ${SUITE_LINK_STATIC})
add_test(NAME pe_check_rejects_unlisted_import
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/env/pe_allowlist_test.sh ${Python3_EXECUTABLE} ${SUITE_PE_CHECK}
          $<TARGET_FILE:pe_fixture_console> $<TARGET_FILE:pe_fixture_new_import>
          ${CMAKE_CURRENT_BINARY_DIR}/pe_allowlist_test)
set_tests_properties(pe_check_rejects_unlisted_import PROPERTIES TIMEOUT 60 LABELS pe)
