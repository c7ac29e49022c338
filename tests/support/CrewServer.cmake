# The stand-in crew web API as a library, for the crew tests and the crew benchmark (which the
# release build makes without the tests).
if(NOT TARGET tulo_crew_server)
  find_package(Threads REQUIRED)
  pkg_check_modules(CREW_HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  add_library(tulo_crew_server STATIC ${PROJECT_SOURCE_DIR}/tests/support/CrewServer.h
    ${PROJECT_SOURCE_DIR}/tests/support/CrewServer.cpp)
  target_include_directories(tulo_crew_server PUBLIC ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(tulo_crew_server PUBLIC PkgConfig::CREW_HTTPLIB nlohmann_json::nlohmann_json Threads::Threads)
  tulo_warnings(tulo_crew_server)
endif()
