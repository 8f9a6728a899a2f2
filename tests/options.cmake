# The one option parser of the program's commands.
add_executable(options_test ${CMAKE_CURRENT_LIST_DIR}/options_test.cpp)
target_link_libraries(options_test PRIVATE erlang_lines::options GTest::gtest_main)
gtest_discover_tests(options_test)
