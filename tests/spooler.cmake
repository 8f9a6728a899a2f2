# Printing through the system print spooler: a stand-in lp on PATH, and a scheduler of the
# test's own with a queue whose backend captures each job.
add_executable(spooler_test
  ${CMAKE_CURRENT_LIST_DIR}/spooler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spooler_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spooler_cups_test.cpp)
target_link_libraries(spooler_test PRIVATE erlang_lines::platform erlang_lines::textio
                                           erlang_lines::charset program_runner GTest::gtest_main)
target_compile_definitions(spooler_test PRIVATE
  ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
  CAPTURE_BACKEND="${CMAKE_CURRENT_LIST_DIR}/capture-backend.sh")
add_dependencies(spooler_test erlang-lines)
gtest_discover_tests(spooler_test)
