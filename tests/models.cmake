# The retries, finite-sources and queue models: examples, a decimal reference, properties.
add_executable(models_test ${CMAKE_CURRENT_LIST_DIR}/models_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/models_property_test.cpp
                           ${CMAKE_CURRENT_LIST_DIR}/queue_test.cpp)
target_link_libraries(models_test PRIVATE erlang_lines::erlang erlang_lines::numbers GTest::gtest_main)
gtest_discover_tests(models_test)
