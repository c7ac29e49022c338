# Helpers shared by every target of the project.

# Warnings for project code only (never for generated or third-party code).
function(tulo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-unused-parameter)
  if(TULO_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# tulo_library(name SOURCES ... LIBS ...): one static library per subsystem.
function(tulo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
  tulo_warnings(${name})
  if(TULO_FUZZ)
    # Coverage for the fuzzer comes from the libraries, not only from the target's own file.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
  endif()
endfunction()

# tulo_test(name SOURCES ... LIBS ... [GUI]): a GoogleTest program registered with CTest.
# GUI tests get a QApplication from tests/support's main; others a QCoreApplication.
# OWN_DISPLAY runs each test of the program on an X server and session bus of its own: for
# tests that drive real windows, input or bus names, which other tests must not disturb.
function(tulo_test name)
  cmake_parse_arguments(ARG "GUI;PLAIN;OWN_DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_GUI)
    target_link_libraries(${name} PRIVATE tulo_test_main_gui)
  elseif(ARG_PLAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  else()
    target_link_libraries(${name} PRIVATE tulo_test_main)
  endif()
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} tulo_test_support GTest::gmock)
  tulo_warnings(${name})
  if(ARG_OWN_DISPLAY)
    # CTest runs discovered tests through the target's emulator.
    set_target_properties(${name} PROPERTIES
      CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/tests/support/isolated-display)
  endif()
  # Discovery runs at test time, inside the test environment (display, D-Bus, private home).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "TZ=America/Los_Angeles")
endfunction()

# tulo_bench(name SOURCES ... LIBS ...): a Google Benchmark program run by scripts/bench. The
# first source's leading comment says what it measures; scripts/bench finds the program and that
# source through bench-programs/<name> in the build folder. Built with everything, run only there.
function(tulo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  tulo_warnings(${name})
  list(GET ARG_SOURCES 0 main_source)
  get_filename_component(main_source ${main_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/bench-programs/${name}
       CONTENT "$<TARGET_FILE:${name}>\n${main_source}\n")
endfunction()

# tulo_fuzz(name SOURCES ... LIBS ... CORPUS dir): a libFuzzer target with TULO_FUZZ; otherwise a
# replay program that feeds every file of its corpus to the target, registered as a test.
function(tulo_fuzz name)
  cmake_parse_arguments(ARG "" "CORPUS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(TULO_FUZZ)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    if(TULO_TESTS AND ARG_CORPUS)
      add_test(NAME ${name}.replay COMMAND ${name} ${ARG_CORPUS})
    endif()
  endif()
  tulo_warnings(${name})
endfunction()
