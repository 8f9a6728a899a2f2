# The results, start-up and termination, and the dialogue end to end through the built program.
add_library(program_runner STATIC run_program.cpp)
target_include_directories(program_runner PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(program_runner PUBLIC GTest::gtest)

add_executable(results_test results_test.cpp)
target_link_libraries(results_test PRIVATE erlang_lines::results erlang_lines::textio erlang_lines::numbers
                                           erlang_lines::charset program_runner GTest::gtest_main)
gtest_discover_tests(results_test)

add_executable(termination_child termination_child.cpp)
target_link_libraries(termination_child PRIVATE erlang_lines::dialogue erlang_lines::textio)

add_executable(termination_test termination_test.cpp)
target_link_libraries(termination_test PRIVATE program_runner GTest::gtest_main)
target_compile_definitions(termination_test
                           PRIVATE TERMINATION_CHILD="$<TARGET_FILE:termination_child>")
add_dependencies(termination_test termination_child)
gtest_discover_tests(termination_test)

foreach(name dialogue_test dialogue_mend_test dialogue_terminal_test printer_target_test)
  add_executable(${name} ${name}.cpp)
  target_link_libraries(${name} PRIVATE erlang_lines::charset program_runner GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>")
  add_dependencies(${name} erlang-lines)
  gtest_discover_tests(${name})
endforeach()
