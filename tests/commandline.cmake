# The command line of the built program.
add_executable(commandline_test commandline_test.cpp)
target_link_libraries(commandline_test PRIVATE program_runner GTest::gtest_main)
target_compile_definitions(commandline_test PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
                                                    ERLANG_LINES_VERSION="${PROJECT_VERSION}")
add_dependencies(commandline_test erlang-lines)
gtest_discover_tests(commandline_test)
