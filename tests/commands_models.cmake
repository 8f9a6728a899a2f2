# The loss models in the calculations and on the command line of the built program.
add_executable(commands_models_test ${CMAKE_CURRENT_LIST_DIR}/commands_models_test.cpp
                                    ${CMAKE_CURRENT_LIST_DIR}/commands_queue_test.cpp)
target_link_libraries(commands_models_test PRIVATE erlang_lines::commands program_runner GTest::gtest_main)
target_compile_definitions(commands_models_test PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>")
add_dependencies(commands_models_test erlang-lines)
gtest_discover_tests(commands_models_test)
