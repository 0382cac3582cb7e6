# How a deliverable is built, in every configuration.
#
#   suite_code(<name> SOURCES <files...> [PRODUCT_SOURCES <files...>]
#              [NATIVE_SOURCES <files...>] [PLATFORM_LIBS <libs...>])
#       The deliverable's code compiled once, as the object library <name>,
#       which its binary and its tests link. PRODUCT_SOURCES are the platform
#       half of the product build, NATIVE_SOURCES their stand-ins against the
#       simulation. The product build links PLATFORM_LIBS (the system's import
#       libraries), the native build the simulation. Natively SOURCES are
#       compiled with SIM_PRODUCT_CODE: a test-only control header of the
#       simulation is an error in them (the stand-ins may use the controls).
#
#   suite_release_binary(<target> DLL|APP|CONSOLE DESCRIPTION <text> [LANGUAGE en|it])
#       Product build only (cmake/release.cmake): makes <target>, which links
#       the object library, a release binary of the suite (APP: a GUI program,
#       CONSOLE: a console program).

function(suite_code name)
  cmake_parse_arguments(C "" "" "SOURCES;PRODUCT_SOURCES;NATIVE_SOURCES;PLATFORM_LIBS" ${ARGN})
  if(SUITE_PRODUCT_BUILD)
    add_library(${name} OBJECT ${C_SOURCES} ${C_PRODUCT_SOURCES})
    target_link_libraries(${name} PUBLIC ${C_PLATFORM_LIBS})
  else()
    add_library(${name} OBJECT ${C_SOURCES} ${C_NATIVE_SOURCES})
    set_property(SOURCE ${C_SOURCES} APPEND PROPERTY COMPILE_DEFINITIONS SIM_PRODUCT_CODE)
    # Position-independent, so a shared object can take the same objects.
    set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name} PUBLIC winsim)
  endif()
endfunction()
