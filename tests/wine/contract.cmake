# The platform's contract against the real platform: the cases of
# tests/contract compiled as a host program, with the Wine environment's
# machine arranged by rig_wine.cpp. The same cases run natively against the
# simulation (tests/native/contract.cmake).
set(CONTRACT_DIR ${CMAKE_SOURCE_DIR}/tests/contract)
file(GLOB CONTRACT_CASES CONFIGURE_DEPENDS ${CONTRACT_DIR}/*_contract.cpp)
add_executable(platform_contract_host ${CONTRACT_CASES} ${CONTRACT_DIR}/contract_main.cpp
               ${CONTRACT_DIR}/rig_wine.cpp ${CONTRACT_DIR}/contract_dialog.rc)
target_link_libraries(platform_contract_host PRIVATE wtest_harness winspool comdlg32 gdi32 user32 advapi32 ole32 oleaut32
                      shell32)
suite_wine_test(platform_contract_wine platform_contract_host TIMEOUT 240)
