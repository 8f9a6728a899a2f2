# The CP866 table's UTF-8 decoder, on its own.
add_executable(charset_test ${CMAKE_CURRENT_LIST_DIR}/utf8_test.cpp)
target_link_libraries(charset_test PRIVATE erlang_lines::charset GTest::gtest_main)
gtest_discover_tests(charset_test)
