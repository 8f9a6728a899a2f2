# `serve` run from copies of the program: with the page server's program beside it, where the
# install puts it (SERVE_FOLDER from the program's folder), missing, and not executable. Each
# case: the folder the program is copied to, where the serve program goes (none for none), its
# permissions, the arguments, the exit code and a text its output must hold.
cmake_minimum_required(VERSION 3.25)
set(cases
    "beside|.|OWNER_READ OWNER_EXECUTE|serve --help|0|Usage: erlang-lines serve"
    "installed|${SERVE_FOLDER}|OWNER_READ OWNER_EXECUTE|serve --help|0|Usage: erlang-lines serve"
    "installed-bad-option|${SERVE_FOLDER}|OWNER_READ OWNER_EXECUTE|serve --verbose|2|for serve"
    "missing|||serve --port 0|127|serve needs the program erlang-lines-serve, which is neither"
    "not-executable|.|OWNER_READ|serve --port 0|127|cannot run ")
file(REMOVE_RECURSE ${COPY})
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 name)
  list(GET fields 1 place)
  list(GET fields 2 permissions)
  list(GET fields 3 arguments)
  list(GET fields 4 expected_code)
  list(GET fields 5 expected_text)
  separate_arguments(arguments)
  set(folder ${COPY}/${name}/bin)
  file(COPY ${PROGRAM} DESTINATION ${folder})
  if(place)
    file(MAKE_DIRECTORY ${folder}/${place})
    separate_arguments(permissions)
    file(COPY ${SERVE} DESTINATION ${folder}/${place} FILE_PERMISSIONS ${permissions})
  endif()
  execute_process(COMMAND ${folder}/erlang-lines ${arguments} OUTPUT_VARIABLE output
                  ERROR_VARIABLE errors RESULT_VARIABLE code TIMEOUT 20)
  if(NOT code STREQUAL expected_code OR NOT "${output}${errors}" MATCHES "${expected_text}")
    message(FATAL_ERROR "${name}: exit ${code} (expected ${expected_code}), output:\n"
                        "${output}\nerrors:\n${errors}\nexpected to hold: ${expected_text}")
  endif()
  if(expected_code STREQUAL "127" AND NOT output STREQUAL "")
    message(FATAL_ERROR "${name}: standard output should be empty:\n${output}")
  endif()
endforeach()
file(REMOVE_RECURSE ${COPY})
