# The subcommands lines, loss, load, offered and table end to end through the built program.
foreach(name subcommand_test subcommand_output_test subcommand_offered_test subcommand_table_test)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/${name}.cpp)
  target_link_libraries(${name} PRIVATE erlang_lines::charset program_runner GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>")
  add_dependencies(${name} erlang-lines)
  gtest_discover_tests(${name})
endforeach()
target_compile_definitions(subcommand_table_test
                           PRIVATE TABLE_SAMPLE="${PROJECT_SOURCE_DIR}/docs/table-sample.txt")
