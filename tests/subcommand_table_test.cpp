// The subcommand table end to end through the built program: its forms with their exact output
// and exit codes, the printer, and the usage errors.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace {

// Runs the built program's table subcommand with real command lines and compares its output, error
// text, printer file and exit status with literal text. Ordinary cases go as Case rows through
// check, which calls run for each; tests that need a failing output or a printer path fill
// runner::RunOptions and call runner::run directly. The comparisons are mostly byte for byte, so a
// change in column width, rounding or wording in the program needs the same change here. The tests
// share only constants and can run in any order.
runner::Result run(std::vector<std::string> args) {
  runner::RunOptions options;
  options.args = std::move(args);
  return runner::run(ERLANG_LINES, "", options);
}

// The tables below fill this by position. Output and error are both strings, so swapping them
// still compiles.
struct Case {
  std::vector<std::string> args;
  std::string output;
  std::string error;
  int exitcode;
};

// Uses EXPECT, so one wrong row does not hide the rows after it; the joined arguments name the row
// in the failure message.
void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    const runner::Result r = run(c.args);
    EXPECT_EQ(r.output, c.output) << line;
    EXPECT_EQ(r.error, c.error) << line;
    EXPECT_EQ(r.exitcode, c.exitcode) << line;
    // Holds for every row, so a command line that prints successfully cannot be tested here. It
    // also shows that a refused --print leaves nothing on the printer.
    EXPECT_EQ(r.printer, "") << line;
  }
}

// The second newline is the blank line under the title. A paged table repeats the whole title
// after each form feed, so it appears twice in the --page-length case.
const std::string kLoadTitle =
    "Load in Erlangs that each number of lines takes at each loss, plain Erlang B\n\n";

TEST(subcommand_table, TheFormsOfTheTable) {
  check({
      // The published grades in three groups at the width of 80 that a pipe gets.
      {{"table", "--lines", "1:2:1"},
       kLoadTitle + "lines      0.001%      0.005%       0.01%       0.05%       0.1%       0.2%\n"
                    "    1  1.0000E-05  5.0002E-05  0.00010001  0.00050025  0.0010010  0.0020040\n"
                    "    2   0.0044821    0.010050    0.014243    0.032134   0.045755   0.065344\n"
                    "\n"
                    "lines       0.5%        1%        2%        3%        5%      10%      20%\n"
                    "    1  0.0050251  0.010101  0.020408  0.030927  0.052631  0.11111  0.24999\n"
                    "    2    0.10540   0.15259   0.22346   0.28155   0.38131  0.59543  0.99999\n"
                    "\n"
                    "lines      40%\n"
                    "    1  0.66666\n"
                    "    2   1.9999\n",
       "",
       0},
      {{"table", "--lines", "1:3:1", "--loss", "1%", "--page-length", "5", "--width", "20"},
       kLoadTitle + "lines        1%\n    1  0.010101\n    2   0.15259\n\f" + kLoadTitle +
           "lines        1%\n    3   0.45548\n",
       "",
       0},
      // A cell without an answer: its mark, explained under the table, and exit status 1.
      {{"table", "--load", "2000000", "--load", "5", "--loss", "0.001%", "--loss", "40%"},
       "Lines that each load in Erlangs needs at each loss, plain Erlang B\n\n"
       "   load  0.001%  40%\n"
       "2000000       *    *\n"
       "      5      18    4\n"
       "\n"
       "* more than 1,000,000 lines\n",
       "",
       1},
      {{"table", "--format", "csv", "--load", "2000000", "--load", "5", "--loss", "0.001%",
        "--loss", "40%"},
       "load,0.001%,40%,reasons\r\n"
       "2000000,,,\"0.001% 40%: more than 1,000,000 lines\"\r\n"
       "5,18,4,\r\n",
       "",
       1},
      {{"table", "--format=json", "--lines", "15", "--loss", "1%", "--recall", "0.5"},
       "{\"lines\":15,\"1%\":\"8.0675\",\"reasons\":null}\n",
       "",
       0},
      {{"table", "--lines", "15", "--loss", "1%", "--sources", "50", "--per-idle-source"},
       "Load in Erlangs that each number of lines takes at each loss, Engset: --sources "
       "50, --per-idle-source\n\n"
       "lines       1%\n"
       "   15  0.21169\n",
       "",
       0},
      // Calls counted in the title with their holding time's unit: a plain number is seconds.
      {{"table", "--lines", "15", "--loss", "1%", "--holding", "180"},
       "Busy-hour calls of 180 s that each number of lines takes at each loss, plain Erlang B\n\n"
       "lines   1%\n"
       "   15  162\n",
       "",
       0},
      {{"table", "--load", "162", "--loss", "1%", "--holding", "3m"},
       "Lines that each number of busy-hour calls of 3m needs at each loss, plain Erlang B\n\n"
       "load  1%\n"
       " 162  15\n",
       "",
       0},
  });
}

// The expected print is derived from the same command without --print, so the layout is not
// spelled out twice. Three rows do not fit a page of 5 lines, so page breaks are covered too.
TEST(subcommand_table, PrintSendsTheTextFormToThePrinter) {
  const std::vector<std::string> args = {"table", "--lines",       "1:3:1", "--loss",
                                         "1%",    "--page-length", "5"};
  const runner::Result shown = run(args);
  std::vector<std::string> printing = args;
  printing.push_back("--print");
  const runner::Result printed = run(printing);
  EXPECT_EQ(printed.exitcode, 0) << printed.error;
  EXPECT_EQ(printed.output, "");
  std::string lines;
  // The printer gets CR LF where standard output has LF; every other byte, form feeds included,
  // must be the same.
  for (const char c : shown.output) lines += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(printed.printer, lines);
}

TEST(subcommand_table, UsageErrors) {
  // Only the first three cases, about which values were given, end with this hint; the others
  // carry none.
  const std::string help = " (try erlang-lines table --help)\n";
  // The last case counts the default grades: 100000 lines at 14 losses are 1,400,000 cells.
  check({
      {{"table", "--loss", "1%"}, "", "erlang-lines: no --lines or --load given" + help, 2},
      {{"table", "--lines", "5", "--load", "5"},
       "",
       "erlang-lines: --lines and --load make two tables, not one" + help,
       2},
      {{"table", "--lines", "5", "1%"},
       "",
       "erlang-lines: a table takes its values by --lines or --load and --loss, not '1%'" + help,
       2},
      {{"table", "--lines", "5", "--format", "table"},
       "",
       "erlang-lines: --format 'table' is not text, csv or json\n",
       2},
      {{"table", "--lines", "5", "--width", "0"},
       "",
       "erlang-lines: --width '0' is not a whole number from 1 to 10000\n",
       2},
      {{"table", "--lines", "5", "--page-length", "3"},
       "",
       "erlang-lines: --page-length '3' is not a whole number from 4 to 10000 (a page holds the "
       "title, a blank line, the heads and a row)\n",
       2},
      {{"table", "--lines", "5", "--format", "csv", "--print"},
       "",
       "erlang-lines: --print goes with the text form only\n",
       2},
      {{"table", "--lines", "5", "--format", "json", "--width", "80"},
       "",
       "erlang-lines: --width goes with the text form only\n",
       2},
      {{"table", "--lines", "5", "--recall", "0.1:0.5:0.1"},
       "",
       "erlang-lines: --recall takes one value in a table, not a range\n",
       2},
      {{"table", "--lines", "1:100000:1"},
       "",
       "erlang-lines: a table takes at most 1,000,000 cells, not 1,400,000\n",
       2},
  });
}

// /dev/full opens normally and fails on writing with ENOSPC, so this covers a failure after the
// arguments were accepted. Status 3 keeps it apart from usage errors, which give 2.
TEST(subcommand_table, AnOutputThatFailsIsSaid) {
  runner::RunOptions options;
  options.args = {"table", "--lines", "1:3:1"};
  options.output_path = "/dev/full";
  const runner::Result r = runner::run(ERLANG_LINES, "", options);
  EXPECT_EQ(r.exitcode, 3);
  EXPECT_EQ(r.error, "erlang-lines: cannot write the output: No space left on device\n");
}

// The directory does not exist, so the printer cannot be opened. The table must not fall back to
// standard output.
TEST(subcommand_table, APrinterNotReadyIsSaid) {
  runner::RunOptions options;
  options.args = {"table", "--lines", "1", "--loss", "1%", "--print"};
  options.printer = "/nonexistent/printer";
  const runner::Result r = runner::run(ERLANG_LINES, "", options);
  EXPECT_EQ(r.exitcode, 3);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(r.error,
            "erlang-lines: the printer is not ready: /nonexistent/printer: file not found\n");
}

// The printed sample of the documentation is what the program prints.
TEST(subcommand_table, TheSampleIsTheProgramsOwn) {
  // Read in binary so that form feeds and line ends compare exactly. After a wanted change of
  // layout, the sample has to be made again with the command below.
  std::ifstream file(TABLE_SAMPLE, std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::string sample((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
  const runner::Result r = run({"table", "--lines", "1:100:1", "--page-length", "66"});
  EXPECT_EQ(r.exitcode, 0);
  EXPECT_EQ(r.output, sample);
}

TEST(subcommand_table, HelpSaysTheFormsAndTheGrades) {
  const runner::Result r = run({"table", "--help"});
  EXPECT_EQ(r.exitcode, 0);
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(r.output.rfind("Usage: erlang-lines table [OPTIONS] --lines LINES...", 0), 0u);
  EXPECT_NE(r.output.find("0.001% 0.005% 0.01% 0.05% 0.1% 0.2% 0.5% 1% 2% 3% 5% 10% 20% 40%"),
            std::string::npos);
}

}  // namespace
