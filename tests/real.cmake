# REAL arithmetic: worked values, edge cases, the fault hook, and exact-rational properties; REAL
# taken apart without its bytes; the exponential against a decimal reference.
add_executable(real_test ${CMAKE_CURRENT_LIST_DIR}/real_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/realproperty_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/realparts_test.cpp
                         ${CMAKE_CURRENT_LIST_DIR}/realexp_test.cpp)
target_link_libraries(real_test PRIVATE erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(real_test)
