# The page server: its API over loopback, the program as a server process, and the page in a
# real headless browser.
add_library(http_client STATIC ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp)
target_include_directories(http_client PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(server_api_test ${CMAKE_CURRENT_LIST_DIR}/server_api_test.cpp)
target_link_libraries(server_api_test PRIVATE erlang_lines::server http_client GTest::gtest_main)
gtest_discover_tests(server_api_test)

add_executable(server_process_test ${CMAKE_CURRENT_LIST_DIR}/server_process_test.cpp)
target_link_libraries(server_process_test PRIVATE http_client GTest::gtest_main)
target_compile_definitions(
  server_process_test PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
                              SLOW_TARGET="/api/lines?loss=0.01&load=1:9000:1")
add_dependencies(server_process_test erlang-lines)
gtest_discover_tests(server_process_test PROPERTIES TIMEOUT 60)
