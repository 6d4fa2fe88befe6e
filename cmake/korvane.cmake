# Both are for the tests and benchmarks: call them under if(BUILD_TESTING).
if(BUILD_TESTING)
  include(GoogleTest)
endif()

# add_unit_test(NAME SRCS file... DEPS target...)
# One GoogleTest executable in build/bin, its cases registered with CTest.
function(add_unit_test name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600)
endfunction()

# add_bench(NAME SRCS file... DEPS target...)
# A Google Benchmark executable in build/bin; benchmarks are run by hand, not by CTest.
function(add_bench name)
  cmake_parse_arguments(ARG "" "" "SRCS;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SRCS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
