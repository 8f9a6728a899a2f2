# Number text: decimal text to REAL and back, integers to text.
add_executable(numtext_test ${CMAKE_CURRENT_LIST_DIR}/numtext_test.cpp
                            ${CMAKE_CURRENT_LIST_DIR}/digits_test.cpp)
target_link_libraries(numtext_test PRIVATE erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(numtext_test)
