# The Erlang loss search: worked counts and losses, the not-found report, faults outside the domain,
# the offered load behind a carried traffic,
# and the pass budget of the searches and the models.
add_executable(erlang_test ${CMAKE_CURRENT_LIST_DIR}/erlang_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/erlang_search_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/erlang_budget_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/erlang_offered_test.cpp)
target_link_libraries(erlang_test PRIVATE erlang_lines::erlang erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(erlang_test)

# The fast pass of the search against the plain operations, field for field.
add_executable(fast_pass_test ${CMAKE_CURRENT_LIST_DIR}/fast_pass_test.cpp)
target_link_libraries(fast_pass_test PRIVATE erlang_lines::erlang erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(fast_pass_test)

# The lane search against find_lines one search at a time, and its runs to a count against
# loss_of_lines and carried_on_lines, with the default flags and, where the compiler offers it,
# again with the lane search and its passes built for this machine's instructions (LZCNT, MULX,
# SHRX), which it then runs.
add_executable(lanes_test ${CMAKE_CURRENT_LIST_DIR}/lanes_test.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/lanes_runs_test.cpp)
target_link_libraries(lanes_test PRIVATE erlang_lines::erlang erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(lanes_test)
include(CheckCXXCompilerFlag)
check_cxx_compiler_flag(-march=native erlang_lines_has_march_native)
if(erlang_lines_has_march_native)
  add_executable(lanes_native_test ${CMAKE_CURRENT_LIST_DIR}/lanes_test.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/lanes_runs_test.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/offered.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/lanes.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/load_lanes.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/neighbour_load.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/search.cpp
                                   ${PROJECT_SOURCE_DIR}/erlang/five_digit_load.cpp)
  target_compile_options(lanes_native_test PRIVATE -march=native)
  target_include_directories(lanes_native_test PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(lanes_native_test PRIVATE erlang_lines::numbers GTest::gtest_main)
  gtest_discover_tests(lanes_native_test TEST_PREFIX native.)
endif()
