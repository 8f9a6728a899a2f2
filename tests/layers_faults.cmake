# The layers check against a copy of the tree with faulty includes added: it must fail and name
# each of them with its file and line.
#   cmake -DROOT=<source folder> -DTARGETS=<targets file> -DCOPY=<scratch folder> -P layers_faults.cmake
cmake_minimum_required(VERSION 3.25)
include(${TARGETS})

# Each case: the file, the include added at its end, and what the check must say of it.
set(cases
    "numbers/real.h|dialogue/dialogue.h|dialogue is a layer above numbers"
    "erlang/search.cpp|platform/platform.h|erlang may not include platform"
    "commands/plan.cpp|commands/options.h|command_line is a layer above commands"
    "textio/textio.cpp|tests/real_fixture.h|tests/ stands above every layer"
    "dialogue/dialogue.cpp|commands/plan.h|dialogue may not include commands"
    "program/dispatch.cpp|erlang/search.h|erlang-lines does not link erlang_lines_erlang"
    "server/api.cpp|scratch/probe.h|scratch/ is in no layer of layers.txt")

file(REMOVE_RECURSE ${COPY})
set(folders "")
foreach(target IN LISTS targets)
  string(REGEX MATCH "^[^/]+" folder "${target_${target}_folder}")
  list(APPEND folders ${folder})
endforeach()
list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  file(COPY ${ROOT}/${folder} DESTINATION ${COPY} FILES_MATCHING PATTERN "*.cpp" PATTERN "*.h")
endforeach()
file(COPY ${ROOT}/layers.txt DESTINATION ${COPY})
file(MAKE_DIRECTORY ${COPY}/scratch)

set(expected "")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 include)
  list(GET parts 2 why)
  file(READ ${COPY}/${file} text)
  if(NOT text MATCHES "\n$")
    file(APPEND ${COPY}/${file} "\n")
    string(APPEND text "\n")
  endif()
  string(REGEX MATCHALL "\n" breaks "${text}")
  list(LENGTH breaks line)
  math(EXPR line "${line} + 1")
  file(APPEND ${COPY}/${file} "#include \"${include}\"\n")
  list(APPEND expected "${file}:${line}: #include \"${include}\": ${why}")
endforeach()

execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${COPY} -DTARGETS=${TARGETS} -P
                        ${CMAKE_CURRENT_LIST_DIR}/layers_check.cmake
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
set(missing "")
foreach(fault IN LISTS expected)
  string(FIND "${output}" "${fault}" at)
  if(at EQUAL -1)
    string(APPEND missing "\n  ${fault}")
  endif()
endforeach()
if(result EQUAL 0 OR NOT missing STREQUAL "")
  message(FATAL_ERROR "the layers check (exit ${result}) did not report:${missing}\nIt said:\n"
                      "${output}")
endif()
file(REMOVE_RECURSE ${COPY})
