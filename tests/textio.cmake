# The platform layer and the console and printer streams, through real descriptors.
add_executable(platform_test
  ${CMAKE_CURRENT_LIST_DIR}/platform_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_terminal_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_process_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/platform_write_test.cpp)
target_link_libraries(platform_test PRIVATE erlang_lines::platform erlang_lines::textio erlang_lines::charset
                                            GTest::gtest_main)
gtest_discover_tests(platform_test)

add_executable(textio_test
  ${CMAKE_CURRENT_LIST_DIR}/textio_read_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/textio_write_test.cpp)
target_link_libraries(textio_test PRIVATE erlang_lines::textio erlang_lines::numbers erlang_lines::platform
                                          erlang_lines::charset GTest::gtest_main)
gtest_discover_tests(textio_test)
