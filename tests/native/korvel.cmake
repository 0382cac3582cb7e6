# Korvel's foundations and a request's temporary settings, against the simulation.
suite_native_test(korvel_foundation_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/korvel_frame_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_paper_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_numbers_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_version_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_store_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_printers_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_sim_test.cpp
  LIBS korvel_core)
suite_native_test(korvel_settings_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/korvel_settings_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/korvel_jobs_test.cpp
  LIBS korvel_core)
