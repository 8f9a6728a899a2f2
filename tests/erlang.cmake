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
