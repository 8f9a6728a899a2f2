# Printing through the system print spooler: a stand-in lp on PATH, and a scheduler of the
# test's own with a queue whose backend captures each job.
add_executable(spooler_test
  ${CMAKE_CURRENT_LIST_DIR}/spooler_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spooler_run_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/spooler_cups_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/printer_messages_test.cpp)
target_link_libraries(spooler_test PRIVATE erlang_lines::platform erlang_lines::textio
                                           erlang_lines::charset program_runner GTest::gtest_main)
target_compile_definitions(spooler_test PRIVATE
  ERLANG_LINES="$<TARGET_FILE:erlang-lines>"
  CAPTURE_BACKEND="${CMAKE_CURRENT_LIST_DIR}/capture-backend.sh")
add_dependencies(spooler_test erlang-lines)
gtest_discover_tests(spooler_test)
# The scheduler's test skips without them; said here too, as ctest shows a skip by name only.
find_program(ERLANG_LINES_CUPSD cupsd PATHS /usr/sbin /sbin)
if(NOT ERLANG_LINES_CUPSD)
  message(STATUS "cupsd not found (apt-get install cups): the print spooler tests skip")
endif()
foreach(client IN ITEMS lp lpstat lpadmin)
  find_program(ERLANG_LINES_${client} ${client} PATHS /usr/sbin /sbin)
  if(NOT ERLANG_LINES_${client})
    message(STATUS "${client} not found (apt-get install cups-client): the print spooler tests skip")
  endif()
endforeach()
