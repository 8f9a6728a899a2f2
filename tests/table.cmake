# Capacity tables: every cell against the rows of `load` and `lines`, against a decimal
# reference, the load search from the neighbours, and the text form's groups, pages and marks.
add_executable(table_test ${CMAKE_CURRENT_LIST_DIR}/table_test.cpp
                          ${CMAKE_CURRENT_LIST_DIR}/table_text_test.cpp)
target_link_libraries(table_test PRIVATE erlang_lines::commands erlang_lines::erlang
                                 erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(table_test)
