# The platform's contract against the simulation: the cases of tests/contract
# with the machine arranged by rig_sim.cpp. The same cases run under Wine
# against the real platform (tests/wine/contract.cmake).
set(CONTRACT_DIR ${CMAKE_SOURCE_DIR}/tests/contract)
file(GLOB CONTRACT_CASES CONFIGURE_DEPENDS ${CONTRACT_DIR}/*_contract.cpp)
add_executable(platform_contract ${CONTRACT_CASES} ${CONTRACT_DIR}/contract_main.cpp ${CONTRACT_DIR}/rig_sim.cpp)
target_link_libraries(platform_contract PRIVATE winsim)
add_test(NAME platform_contract_native COMMAND platform_contract)
set_tests_properties(platform_contract_native PROPERTIES TIMEOUT 60)
