# The calculations of the subcommands: values, plans, rows and writers.
add_executable(commands_test ${CMAKE_CURRENT_LIST_DIR}/commands_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_property_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_pairs_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_writers_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_traffic_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_groups_test.cpp
                             ${CMAKE_CURRENT_LIST_DIR}/commands_offered_test.cpp)
target_link_libraries(commands_test PRIVATE erlang_lines::commands erlang_lines::erlang
                                    erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(commands_test)

# The threads the rows start, counted as the process starts them: a program of its own, since it
# puts its own pthread_create in front of the library's.
add_executable(commands_threads_test ${CMAKE_CURRENT_LIST_DIR}/commands_threads_test.cpp)
target_link_libraries(commands_threads_test PRIVATE erlang_lines::commands GTest::gtest_main
                                            ${CMAKE_DL_LIBS})
gtest_discover_tests(commands_threads_test)
