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
const std::string kOneRow = surname_line(FIO) + kHeading + table_row("0.010", "10.000", 18);
const std::string kCalc = kLoss + kLoad + count_line(18) + kRemember;  // 0.01 and 10

TEST(dialogue_mend_test, RepliesOutsideTheDomainAreAskedAgain) {
  check({
      {"a decimal comma, then the rest of that line dropped",
       FIO + "\r\n0,01 0.5\r\n0.01\r\n10\r\ny\r\nn\r\n",
       kStart + kLoss + kNotANumber + kCalc + kAgain, kOneRow},
      {"a word at the load prompt", FIO + "\r\n0.01\r\nten 20\r\n10\r\ny\r\nn\r\n",
       kStart + kLoss + kLoad + kNotANumber + kLoad + count_line(18) + kRemember + kAgain, kOneRow},
      {"a loss of 0 and below", FIO + "\r\n0\r\n-0.5\r\n0.01\r\n10\r\ny\r\nn\r\n",
       kStart + kLoss + kLossNotPositive + kLoss + kLossNotPositive + kCalc + kAgain, kOneRow},
      {"a negative load; a load of 0 is one line", FIO + "\r\n0.01\r\n-1\r\n0\r\ny\r\nn\r\n",
       kStart + kLoss + kLoad + kLoadNegative + kLoad + count_line(1) + kRemember + kAgain,
       surname_line(FIO) + kHeading + table_row("0.010", "0.000", 1)},
      {"more than 32767 lines: no result line and no remember question",
       FIO + "\r\n0.01\r\n40000\r\ny\r\ny\r\n10\r\ny\r\nn\r\n",
       kStart + kLoss + kLoad + kTooManyLines + kAgain + kSame + kLoad + count_line(18) +
           kRemember + kAgain,
       kOneRow},
      {"32767 lines are shown and remembered, 32768 are not",
       FIO + "\r\n0.5\r\n65531\r\ny\r\ny\r\ny\r\n65533\r\nn\r\n",
       kStart + kLoss + kLoad + count_line(32767) + kRemember + kAgain + kSame + kLoad +
           kTooManyLines + kAgain,
       surname_line(FIO) + kHeading + sp(12) + "0.500" + sp(10) + "65531.000" + sp(7) + " 32767" +
           kCrlf},
  });
}

// The end of input at a number prompt ends the calculations as a no to calculating again.
TEST(dialogue_mend_test, EndOfInputPrintsWhatWasRemembered) {
  const std::string kFirst = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\n";
  check({
      {"nothing at all", "", kStart + kLoss, ""},
      {"at the loss prompt", kFirst + "n\r\n", kStart + kCalc + kAgain + kSame + kLoss, kOneRow},
      {"at the load prompt after blank lines", kFirst + "y\r\n\r\n  \r\n",
       kStart + kCalc + kAgain + kSame + kLoad, kOneRow},
      {"a stored Ctrl-Z ends it, whatever follows", kFirst + "y\r\n\x1a\r\n20\r\ny\r\nn\r\n",
       kStart + kCalc + kAgain + kSame + kLoad, kOneRow},
      {"at a question", FIO + "\r\n0.01\r\n10\r\ny\r\n", kStart + kCalc + kAgain, kOneRow},
  });
}

// A console that fails at its first read falls silent and ends the run at the loss prompt
// instead of looping there.
TEST(dialogue_mend_test, AFailingConsoleEndsTheRun) {
  runner::RunOptions directory;
  directory.inputfrom = "/";
  check({{"input from a directory", "", BANNER + kSurname, ""}}, directory);
}

// 100 results fill the list; a yes to the 101st is refused and the table has 102 lines.
TEST(dialogue_mend_test, AFullListRefusesThe101st) {
  std::string input = FIO + "\r\n0.01\r\n10\r\ny\r\n";
  std::string output = kStart + kCalc;
  std::string printer = surname_line(FIO) + kHeading + table_row("0.010", "10.000", 18);
  for (int i = 2; i <= 100; ++i) {
    input += "y\r\ny\r\n10\r\ny\r\n";
    output += kAgain + kSame + kLoad + count_line(18) + kRemember;
    printer += table_row("0.010", "10.000", 18);
  }
  input += "y\r\ny\r\n20\r\ny\r\nn\r\n";
  output += kAgain + kSame + kLoad + count_line(30) + kRemember + kListFull + kAgain;
  check({{"101 results", input, output, printer}});
}

// A printer that cannot be opened, or that fails during the printout, leaves the table on the
// console.
TEST(dialogue_mend_test, AFailingPrinterSendsTheTableToTheConsole) {
  const std::string kBannerWarned = BANNER + kPrinterWillFail + kSurname + kCrlf + kCrlf;
  runner::RunOptions unopenable;
  unopenable.printer = "/nonexistent-directory/printer";
  check(
      {
          {"nothing remembered", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n",
           kBannerWarned + kCalc + kAgain, ""},
          {"one result", FIO + "\r\n0.01\r\n10\r\ny\r\nn\r\n",
           kBannerWarned + kCalc + kAgain + kPrinterFailed + kOneRow, ""},
      },
      unopenable);
  runner::RunOptions full;
  full.printer = "/dev/full";
  check(
      {
          {"nothing remembered", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n", kStart + kCalc + kAgain, ""},
          {"one result", FIO + "\r\n0.01\r\n10\r\ny\r\nn\r\n",
           kStart + kCalc + kAgain + kPrinterFailed + kOneRow, ""},
      },
      full);
}

}  // namespace
