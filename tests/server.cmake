# The page server: its API over loopback, the program as a server process, and the page in a
# real headless browser.
add_library(http_client STATIC ${CMAKE_CURRENT_LIST_DIR}/http_client.cpp)
target_include_directories(http_client PUBLIC ${PROJECT_SOURCE_DIR})

add_executable(server_api_test ${CMAKE_CURRENT_LIST_DIR}/server_api_test.cpp)
target_link_libraries(server_api_test PRIVATE erlang_lines::server erlang_lines::erlang erlang_lines::numbers
                      http_client GTest::gtest_main)
gtest_discover_tests(server_api_test)

add_executable(server_workers_test ${CMAKE_CURRENT_LIST_DIR}/server_workers_test.cpp)
target_link_libraries(server_workers_test PRIVATE erlang_lines::server http_client GTest::gtest_main)
gtest_discover_tests(server_workers_test PROPERTIES TIMEOUT 120)

add_executable(server_process_test ${CMAKE_CURRENT_LIST_DIR}/server_process_test.cpp)
target_link_libraries(server_process_test PRIVATE http_client GTest::gtest_main)
target_compile_definitions(
  server_process_test PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
                              SLOW_TARGET="/api/load?lines=1:1900:1&loss=0.01")
add_dependencies(server_process_test erlang-lines erlang-lines-serve)
gtest_discover_tests(server_process_test PROPERTIES TIMEOUT 60)

add_executable(server_protocol_test ${CMAKE_CURRENT_LIST_DIR}/server_protocol_test.cpp)
target_link_libraries(server_protocol_test PRIVATE erlang_lines::server http_client
                                                   GTest::gtest_main)
gtest_discover_tests(server_protocol_test)

add_executable(server_connections_test ${CMAKE_CURRENT_LIST_DIR}/server_connections_test.cpp)
target_link_libraries(server_connections_test PRIVATE erlang_lines::server http_client
                                                      GTest::gtest_main)
target_compile_definitions(
  server_connections_test PRIVATE ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
                                  SLOW_TARGET="/api/load?lines=1:1900:1&loss=0.01")
add_dependencies(server_connections_test erlang-lines erlang-lines-serve)
gtest_discover_tests(server_connections_test PROPERTIES TIMEOUT 90)

# The page in Debian's headless chromium; exit code 77 is a skip (no chromium or no
# playwright-core, outside CI). The page's dictionary, the same keys in both languages, needs node
# only; without it the test says so and skips.
find_program(ERLANG_LINES_NODE node)
if(ERLANG_LINES_NODE)
  add_test(NAME page_browser_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/page_test.mjs
                   $<TARGET_FILE:erlang-lines> ${CMAKE_BINARY_DIR}/page-screenshot.png)
  add_test(NAME page_layout_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/layout_test.mjs
                   $<TARGET_FILE:erlang-lines>)
  add_test(NAME page_traffic_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/traffic_test.mjs
                   $<TARGET_FILE:erlang-lines>)
  add_test(NAME page_groups_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/groups_test.mjs
                   $<TARGET_FILE:erlang-lines>)
  add_test(NAME page_table_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/table_test.mjs
                   $<TARGET_FILE:erlang-lines>)
  set_tests_properties(page_browser_test page_layout_test page_traffic_test page_groups_test
                       page_table_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
  find_program(ERLANG_LINES_CHROMIUM chromium)
  if(NOT ERLANG_LINES_CHROMIUM)
    message(STATUS "chromium not found (apt-get install chromium): the page's browser test skips")
  endif()
  if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/page/node_modules/playwright-core)
    message(STATUS "playwright-core not installed (npm ci --prefix ${CMAKE_CURRENT_LIST_DIR}/page"
                   " --no-audit --no-fund): the page's browser test skips")
  endif()
  add_test(NAME page_texts_test
           COMMAND ${ERLANG_LINES_NODE} ${CMAKE_CURRENT_LIST_DIR}/page/texts_test.mjs
                   ${PROJECT_SOURCE_DIR}/server/page/texts.js)
else()
  message(STATUS "node not found (apt-get install nodejs): the page's browser test is not run and"
                 " its dictionary test skips")
  set(why "page_texts_test skipped: node not found (apt-get install nodejs)")
  add_test(NAME page_texts_test COMMAND sh -c "echo '${why}'; exit 77")
  set_tests_properties(page_texts_test PROPERTIES SKIP_RETURN_CODE 77)
endif()

add_executable(server_table_test ${CMAKE_CURRENT_LIST_DIR}/server_table_test.cpp)
target_link_libraries(server_table_test PRIVATE erlang_lines::server GTest::gtest_main)
gtest_discover_tests(server_table_test)
