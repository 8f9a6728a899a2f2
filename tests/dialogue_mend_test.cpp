// erlang-lines end to end where a reply, the input or the printer falls outside the usual run:
// each is met with a line of its own and the dialogue goes on; the run still ends with 0.
#include <gtest/gtest.h>

#include <string>

#include "tests/dialogue_session.h"
#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

const std::string FIO = "Petrov";
const std::string ONEROW = SURNAMELINE(FIO) + HEADING + ROW("0.010", "10.000", 18);
const std::string CALC = LOSS + LOAD + LINES(18) + REMEMBER;  // 0.01 and 10

TEST(dialogue_mend_test, replies_outside_the_domain_are_asked_again) {
  CHECK({
      {"a decimal comma, then the rest of that line dropped",
       FIO + "\r\n0,01 0.5\r\n0.01\r\n10\r\ny\r\nn\r\n", START + LOSS + NOTANUMBER + CALC + AGAIN,
       ONEROW},
      {"a word at the load prompt", FIO + "\r\n0.01\r\nten 20\r\n10\r\ny\r\nn\r\n",
       START + LOSS + LOAD + NOTANUMBER + LOAD + LINES(18) + REMEMBER + AGAIN, ONEROW},
      {"a loss of 0 and below", FIO + "\r\n0\r\n-0.5\r\n0.01\r\n10\r\ny\r\nn\r\n",
       START + LOSS + LOSSNOTPOSITIVE + LOSS + LOSSNOTPOSITIVE + CALC + AGAIN, ONEROW},
      {"a negative load; a load of 0 is one line", FIO + "\r\n0.01\r\n-1\r\n0\r\ny\r\nn\r\n",
       START + LOSS + LOAD + LOADNEGATIVE + LOAD + LINES(1) + REMEMBER + AGAIN,
       SURNAMELINE(FIO) + HEADING + ROW("0.010", "0.000", 1)},
      {"more than 32767 lines: no result line and no remember question",
       FIO + "\r\n0.01\r\n40000\r\ny\r\ny\r\n10\r\ny\r\nn\r\n",
       START + LOSS + LOAD + TOOMANYLINES + AGAIN + SAME + LOAD + LINES(18) + REMEMBER + AGAIN,
       ONEROW},
      {"32767 lines are shown and remembered, 32768 are not",
       FIO + "\r\n0.5\r\n65531\r\ny\r\ny\r\ny\r\n65533\r\nn\r\n",
       START + LOSS + LOAD + LINES(32767) + REMEMBER + AGAIN + SAME + LOAD + TOOMANYLINES + AGAIN,
       SURNAMELINE(FIO) + HEADING + SP(12) + "0.500" + SP(10) + "65531.000" + SP(7) + " 32767" +
           CRLF},
  });
}

// The end of input at a number prompt ends the calculations as a no to calculating again.
TEST(dialogue_mend_test, end_of_input_prints_what_was_remembered) {
  const std::string FIRST = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\n";
  CHECK({
      {"nothing at all", "", START + LOSS, ""},
      {"at the loss prompt", FIRST + "n\r\n", START + CALC + AGAIN + SAME + LOSS, ONEROW},
      {"at the load prompt after blank lines", FIRST + "y\r\n\r\n  \r\n",
       START + CALC + AGAIN + SAME + LOAD, ONEROW},
      {"a stored Ctrl-Z ends it, whatever follows", FIRST + "y\r\n\x1a\r\n20\r\ny\r\nn\r\n",
       START + CALC + AGAIN + SAME + LOAD, ONEROW},
      {"at a question", FIO + "\r\n0.01\r\n10\r\ny\r\n", START + CALC + AGAIN, ONEROW},
  });
}

// A console that fails at its first read falls silent and ends the run at the loss prompt
// instead of looping there.
TEST(dialogue_mend_test, a_failing_console_ends_the_run) {
  runner::OPTIONS directory;
  directory.inputfrom = "/";
  CHECK({{"input from a directory", "", BANNER + SURNAME, ""}}, directory);
}

// 100 results fill the list; a yes to the 101st is refused and the table has 102 lines.
TEST(dialogue_mend_test, a_full_list_refuses_the_101st) {
  std::string input = FIO + "\r\n0.01\r\n10\r\ny\r\n";
  std::string output = START + CALC;
  std::string printer = SURNAMELINE(FIO) + HEADING + ROW("0.010", "10.000", 18);
  for (int i = 2; i <= 100; ++i) {
    input += "y\r\ny\r\n10\r\ny\r\n";
    output += AGAIN + SAME + LOAD + LINES(18) + REMEMBER;
    printer += ROW("0.010", "10.000", 18);
  }
  input += "y\r\ny\r\n20\r\ny\r\nn\r\n";
  output += AGAIN + SAME + LOAD + LINES(30) + REMEMBER + LISTFULL + AGAIN;
  CHECK({{"101 results", input, output, printer}});
}

// A printer that cannot be opened, or that fails during the printout, leaves the table on the
// console.
TEST(dialogue_mend_test, a_failing_printer_sends_the_table_to_the_console) {
  const std::string BANNERWARNED = BANNER + PRINTERWILLFAIL + SURNAME + CRLF + CRLF;
  runner::OPTIONS unopenable;
  unopenable.printer = "/nonexistent-directory/printer";
  CHECK(
      {
          {"nothing remembered", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n", BANNERWARNED + CALC + AGAIN,
           ""},
          {"one result", FIO + "\r\n0.01\r\n10\r\ny\r\nn\r\n",
           BANNERWARNED + CALC + AGAIN + PRINTERFAILED + ONEROW, ""},
      },
      unopenable);
  runner::OPTIONS full;
  full.printer = "/dev/full";
  CHECK(
      {
          {"nothing remembered", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n", START + CALC + AGAIN, ""},
          {"one result", FIO + "\r\n0.01\r\n10\r\ny\r\nn\r\n",
           START + CALC + AGAIN + PRINTERFAILED + ONEROW, ""},
      },
      full);
}

}  // namespace
