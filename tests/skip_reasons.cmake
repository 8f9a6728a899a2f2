# Run by ctest after the tests (CTestCustom.cmake in the build folder): ctest shows a skipped
# test as "Skipped" only, even with --output-on-failure, so this prints each skipped test's own
# words on why, from ctest's log of the run.
#
#   cmake -Dtemporary=BUILD/Testing/Temporary -P skip_reasons.cmake
#
# ctest lists the tests that did not run in LastTestsDisabled.log, and keeps an older list when
# none skipped; while it runs, its log of the run is LastTest.log.tmp, renamed to LastTest.log
# only after this step. The pre-test step removes the list and the older log, so that nothing
# here comes from an earlier run.
set(disabled_log ${temporary}/LastTestsDisabled.log)
set(test_log ${temporary}/LastTest.log.tmp)
if(NOT EXISTS ${test_log})
  set(test_log ${temporary}/LastTest.log)
endif()
if(NOT EXISTS ${disabled_log} OR NOT EXISTS ${test_log})
  return()
endif()
file(STRINGS ${disabled_log} skipped REGEX "^[0-9]+:")
file(READ ${test_log} log)

# A test's output in the log, less GoogleTest's own lines: what is left of a skipped test is its
# reason.
function(reason_of name out)
  set(reason "")
  string(FIND "${log}" " Testing: ${name}\n" at)
  if(at GREATER_EQUAL 0)
    string(SUBSTRING "${log}" ${at} -1 entry)
    string(FIND "${entry}" "Output:\n" begin)
    string(FIND "${entry}" "<end of output>" end)
    if(begin GREATER_EQUAL 0 AND end GREATER begin)
      math(EXPR length "${end} - ${begin}")
      string(SUBSTRING "${entry}" ${begin} ${length} reason)
      string(REGEX REPLACE "^Output:\n-+\n" "\n" reason "${reason}")
      string(REGEX REPLACE "\n(\\[|Running main\\(\\)|Note: Google Test filter)[^\n]*" ""
                           reason "${reason}")
      string(REGEX REPLACE "\n[^\n]*:[0-9]+: Skipped" "" reason "${reason}")
      string(REGEX REPLACE "\n\n+" "\n" reason "${reason}")
      string(STRIP "${reason}" reason)
    endif()
  endif()
  if(reason STREQUAL "")
    set(reason "(disabled, or it said nothing)")
  endif()
  string(REPLACE "\n" "\n      " reason "${reason}")
  set(${out} "${reason}" PARENT_SCOPE)
endfunction()

if(skipped)
  message("Why the tests that did not run were skipped:")
endif()
foreach(line IN LISTS skipped)
  string(REGEX REPLACE "^[0-9]+:" "" name "${line}")
  reason_of("${name}" reason)
  message("  ${name}: ${reason}")
endforeach()
