// The subcommands end to end through the built program: command lines with their exact standard
// output, standard error and exit code; the help; input files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/subcommand_cases.h"

namespace {

using subcommand_cases::Case;
using subcommand_cases::check;
using subcommand_cases::run;

// Runs the built program's lines, loss, load and offered subcommands and pins what a user sees:
// rows as text, CSV and JSON, refusals, help, unit conversions and input files. Tables of command
// lines go through the shared check; tests that need standard input, run options or only part of
// the output call run and compare for themselves. Tests that need a file on disk make a temporary
// one and remove it at their end. This header fits only rows whose loss and load are at most four
// characters wide, because the columns grow with their values.
const std::string kLinesHeader = "loss  load    lines     blocking  reason\n";

// Status 1 means that some row has no answer; the other rows are still written, and the row
// without one carries its reason. Percentages come out as fractions, so 0.1% is shown as 0.001.
// CSV rows end in CR LF, JSON rows in LF.
TEST(subcommand_test, AnswersInEveryFormat) {
  // The last case shows that the blocking must lie below the loss, not equal it: 1 Erlang on 1
  // line blocks exactly 0.5, so the answer is 2 lines at 0.2. The loads found by load are cut so
  // that their blocking stays within the loss: 0.01 / 0.99 = 0.0101010... is given as 0.010101,
  // which blocks 0.00999999.
  check({
      {{"lines", "0.01", "10", "20", "1000"},
       kLinesHeader + "0.01    10       18   0.00714244\n"
                      "0.01    20       30   0.00845750\n"
                      "0.01  1000     1029   0.00994189\n",
       "",
       0},
      {{"lines", "--format", "csv", "--loss", "0.1%", "--loss=1%", "1:2:1"},
       "loss,load,lines,blocking,reason\r\n"
       "0.001,1,6,0.000510986,\r\n0.001,2,8,0.000859476,\r\n"
       "0.01,1,5,0.00306748,\r\n0.01,2,7,0.00344086,\r\n",
       "",
       0},
      {{"lines", "--format=json", "0.01", "10", "2000000"},
       R"({"loss":"0.01","load":"10","lines":18,"blocking":"0.00714244","reason":null})"
       "\n"
       R"({"loss":"0.01","load":"2000000","lines":null,"blocking":null,)"
       R"("reason":"more than 1,000,000 lines"})"
       "\n",
       "",
       1},
      {{"lines", "0.01", "33500"},  // beyond the dialogue's 32767
       "loss   load    lines     blocking  reason\n0.01  33500    33249   0.00997695\n",
       "",
       0},
      {{"loss", "--format", "csv", "--lines", "17:18:1", "10"},
       "loss,load,lines,blocking,reason\r\n,10,17,0.0129489,\r\n,10,18,0.00714244,\r\n",
       "",
       0},
      {{"loss", "18", "10"},
       "loss  load  lines     blocking  reason\n        10     18   0.00714244\n",
       "",
       0},
      {{"load", "15", "1%"},
       "loss        load  lines     blocking  reason\n0.01      8.1080     15   0.00999963\n",
       "",
       0},
      {{"load", "--format", "json", "-j1", "1", "0.01"},
       R"({"loss":"0.01","load":"0.010101","lines":1,"blocking":"0.00999999","reason":null})"
       "\n",
       "",
       0},
      {{"lines", "-j", "3", "--", "0.5", "1"},
       kLinesHeader + " 0.5     1        2     0.200000\n",
       "",
       0},
  });
}

// Each refusal is a single line on standard error with status 2 and no rows. Values such as -5 and
// -.5 must be read as negative numbers, not as unknown options, and --jobs is reported under its
// short name -j.
TEST(subcommand_test, RefusalsNameTheArgumentAndWriteNothing) {
  // Ends the messages about missing, unknown, repeated or clashing arguments. Messages about a
  // value that is out of range or malformed do not carry it.
  const std::string lines_help = " (try erlang-lines lines --help)\n";
  check({
      {{"lines", "0,01", "10"},
       "",
       "erlang-lines: loss '0,01' is not a number (decimals take a point, as in 0.01)\n",
       2},
      {{"lines", "1", "10"},
       "",
       "erlang-lines: loss '1' must be below 1 (a percentage takes its sign, as in 1%)\n",
       2},
      {{"lines", "100%", "10"}, "", "erlang-lines: loss '100%' must be below 1\n", 2},
      {{"lines", "0.01", "10", "-5"}, "", "erlang-lines: load '-5' must not be negative\n", 2},
      {{"lines", "0.01", "-.5"}, "", "erlang-lines: load '-.5' must not be negative\n", 2},
      {{"lines", "--loss", "-0.01", "10"}, "", "erlang-lines: loss '-0.01' must be above 0\n", 2},
      {{"loss", "0", "10"},
       "",
       "erlang-lines: lines '0' must be a whole number from 1 to 1000000\n",
       2},
      {{"load", "15", "2:1:1"},
       "",
       "erlang-lines: loss range '2:1:1': FROM must not be above TO\n",
       2},
      {{"lines", "0.01"}, "", "erlang-lines: no load given" + lines_help, 2},
      {{"lines"}, "", "erlang-lines: no loss given" + lines_help, 2},
      {{"lines", "--bogus", "0.01", "10"},
       "",
       "erlang-lines: unknown option '--bogus' for lines" + lines_help,
       2},
      {{"loss", "--loss", "0.01", "10"},
       "",
       "erlang-lines: unknown option '--loss' for loss (try erlang-lines loss --help)\n",
       2},
      {{"lines", "0.01", "10", "--loss"},
       "",
       "erlang-lines: option '--loss' needs a value" + lines_help,
       2},
      {{"lines", "--format", "xml", "0.01", "10"},
       "",
       "erlang-lines: --format 'xml' is not text, csv, json or table\n",
       2},
      {{"lines", "--format", "csv", "--format", "json", "0.01", "10"},
       "",
       "erlang-lines: option '--format' given twice" + lines_help,
       2},
      {{"load", "--format", "table", "15", "0.01"},
       "",
       "erlang-lines: --format table is for 'lines' only\n",
       2},
      {{"load", "--print", "15", "0.01"},
       "",
       "erlang-lines: --print is for 'lines' and 'table' only\n",
       2},
      {{"lines", "--format", "csv", "--print", "0.01", "10"},
       "",
       "erlang-lines: --print goes with --format table only\n",
       2},
      {{"lines", "--surname", "X", "0.01", "10"},
       "",
       "erlang-lines: --surname goes with --format table only\n",
       2},
      {{"lines", "-j", "0", "0.01", "10"},
       "",
       "erlang-lines: -j '0' must be a whole number from 1 to 1024\n",
       2},
      {{"lines", "--jobs=1025", "0.01", "10"},
       "",
       "erlang-lines: -j '1025' must be a whole number from 1 to 1024\n",
       2},
      {{"lines", "--input", "-", "0.01"},
       "",
       "erlang-lines: --input takes the place of the values on the command line" + lines_help,
       2},
      {{"lines", "--input", "/nonexistent/groups.txt"},
       "",
       "erlang-lines: cannot read /nonexistent/groups.txt: No such file or directory\n",
       2},
  });
}

TEST(subcommand_test, HelpOfEachSubcommand) {
  const struct {
    const char* subcommand;
    // The first text must be the usage line, since the loop also requires the output to begin with
    // it; the others may stand anywhere in the help.
    std::vector<const char*> says;
  } cases[] = {
      {"lines",
       {"Usage: erlang-lines lines [OPTIONS] LOSS LOAD...\n",
        "erlang-lines lines --format csv --loss 0.1% --loss 1% --loss 5% 1:100:1", "--input FILE",
        "--format table", "--print", "-j, --jobs N", "Exit status: 0"}},
      // A model option's name too long for its column stands alone above its text.
      {"loss",
       {"Usage: erlang-lines loss [OPTIONS] LINES LOAD...\n", "--lines LINES", "1:2:0.1",
        "\n  --service-time TIME\n                     with --queue",
        "Which model: plain Erlang B"}},
      {"load",
       {"Usage: erlang-lines load [OPTIONS] LINES LOSS...\n", "erlang-lines load 15 1%", "8.1080",
        "erlang-lines load --holding 180 15 1%", "--busy-hour-share SHARE", "--carried"}},
      {"offered",
       {"Usage: erlang-lines offered [OPTIONS] LINES CARRIED...\n", "erlang-lines offered 10 7.5",
        "9.0285", "--input FILE", "Exit status: 0"}},
  };
  for (const auto& c : cases) {
    for (const char* flag : {"--help", "-h"}) {
      // Help answers whatever else the line holds, a refused value included.
      const runner::Result r = run({c.subcommand, "0,5", flag});
      EXPECT_EQ(r.exitcode, 0) << c.subcommand;
      EXPECT_EQ(r.error, "");
      for (const char* text : c.says) {
        EXPECT_NE(r.output.find(text), std::string::npos) << c.subcommand << ": " << text;
      }
      EXPECT_EQ(r.output.rfind(c.says[0], 0), 0u);
    }
  }
}

// Loads from calls, minutes and CCS, and the carried traffic: the engineers' own examples to the
// digit, and every refusal one line with exit 2.
TEST(subcommand_test, ConversionsOfTheLoadsAndTheCarriedTraffic) {
  // By hand: 50000 * 0.19 / 60 = 158.333 Erlangs, 1200 calls of 3 minutes are 1200 * 3 / 60 = 60,
  // and 162 calls of 180 s are 162 * 180 / 3600 = 8.1. The carried load is 8.1 * (1 - 0.009931) =
  // 8.01956, and over 15 lines that is an occupancy of 0.534637. The erlangs column appears only
  // when a conversion is given.
  check({
      {{"lines", "--busy-hour-share", "19%", "3%", "50000"},
       "loss   load      erlangs    lines     blocking  reason\n"
       "0.03  50000      158.333      168    0.0290941\n",
       "",
       0},
      {{"lines", "--holding=3m", "--format", "csv", "1%", "1200"},
       "loss,load,erlangs,lines,blocking,reason\r\n0.01,1200,60.0000,75,0.00832699,\r\n",
       "",
       0},
      {{"load", "--holding", "180s", "--carried", "--format", "json", "15", "1%"},
       R"({"loss":"0.01","load":"162","erlangs":"8.10000","lines":15,"blocking":"0.00993100",)"
       R"("carried":"8.01956","occupancy":"0.534637","reason":null})"
       "\n",
       "",
       0},
      {{"lines", "--holding", "0", "1%", "10"},
       "",
       "erlang-lines: --holding '0' must be above 0\n",
       2},
      {{"loss", "--busy-hour-share", "120%", "10", "500"},
       "",
       "erlang-lines: --busy-hour-share '120%' must be above 0% and at most 100%\n",
       2},
      {{"load", "--holding", "3m", "--busy-hour-share", "0.2", "15", "1%"},
       "",
       "erlang-lines: --holding and --busy-hour-share are two conversions: give one of them\n",
       2},
      {{"lines", "--unit", "ccs", "--format", "table", "1%", "360"},
       "",
       "erlang-lines: --format table is in Erlangs only; --unit goes with text, csv or json\n",
       2},
  });
}

// The stream is a temporary, so it is flushed and closed at the end of its statement, before the
// program opens the path. Binary mode keeps the CR LF ends that the tests write. The caller
// removes the file.
std::string write_file(const std::string& bytes) {
  const std::string path = runner::temp_file_path();
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Comments, empty lines and lines of blanks give no row, and values may be parted by spaces or
// tabs. The same bytes must give the same rows from a file and from standard input. The last row
// has no answer, hence status 1 with the other rows intact.
TEST(subcommand_test, InputFilesGiveOneRowALine) {
  const std::string groups =
      "# trunk groups of exchange 12\n"
      "0.01 10\r\n"
      "\n"
      "   \t \n"
      "1%\t20   # the second group\n"
      "0.005 1000\n"
      "0.01 2000000";  // no line end after the last line
  const std::string path = write_file(groups);
  const std::string expected =
      "loss,load,lines,blocking,reason\r\n0.01,10,18,0.00714244,\r\n0.01,20,30,0.00845750,\r\n"
      "0.005,1000,1045,0.00492398,\r\n0.01,2000000,,,\"more than 1,000,000 lines\"\r\n";
  const runner::Result fromfile = run({"lines", "--format", "csv", "--input", path});
  EXPECT_EQ(fromfile.output, expected);
  EXPECT_EQ(fromfile.exitcode, 1);
  const runner::Result fromstdin = run({"lines", "--format", "csv", "--input", "-"}, groups);
  EXPECT_EQ(fromstdin.output, expected);
  std::remove(path.c_str());

  // The numbers in a message are the line and then the value within it, not a character column: in
  // "15 0,01" the bad loss is 1:2. Skipped lines still count, so the range after two empty lines
  // is at 3:2. The program's name and the final newline are added in the loop.
  const struct {
    std::string question;
    std::string file;
    std::string error;
  } refused[] = {
      {"lines", "0.01 10\n0.01\n", "standard input:2: a line takes two values, LOSS and LOAD"},
      {"loss", "# c\n18 10 20\n", "standard input:2: a line takes two values, LINES and LOAD"},
      {"load", "15 0,01\n",
       "standard input:1:2: loss '0,01' is not a number (decimals take a point, "
       "as in 0.01)"},
      {"lines", "\n\n0.01 1:10:1\n",
       "standard input:3:2: a range is taken on the command line "
       "only, not in a file"},
      {"lines", "# nothing\n\n", "standard input: no rows"},
  };
  for (const auto& r : refused) {
    const runner::Result result = run({r.question, "--input", "-"}, r.file);
    EXPECT_EQ(result.error, "erlang-lines: " + r.error + "\n");
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.exitcode, 2);
  }
}

// A table as a spreadsheet saves it: its own columns first; every refused line on a line of its
// own, up to twenty, and nothing computed.
TEST(subcommand_test, InputTablesKeepTheirColumnsAndNameEachRefusedLine) {
  // The input opens with a UTF-8 byte order mark, parts its fields by semicolons and quotes one
  // that holds a semicolon. The heads say which columns are the loss and the load; Group is
  // carried through in front of the answer's columns.
  const runner::Result rows =
      run({"lines", "--input", "-"}, "\xEF\xBB\xBFGroup;Loss;Load\r\n\"North; 2\";1%;10\r\n");
  EXPECT_EQ(rows.output,
            "   Group  loss  load    lines     blocking  reason\n"
            "North; 2  0.01    10       18   0.00714244\n");
  EXPECT_EQ(rows.exitcode, 0);
  std::string table = "group,loss,load\n";
  std::string expected;
  for (int i = 0; i < 22; ++i) {
    table += "g,0.01,10\ng,1,10\n";
    if (i < 20) {
      expected += "erlang-lines: standard input:" + std::to_string(2 * i + 3) +
                  ":2: loss '1' must be below 1 (a percentage takes its sign, as in 1%)\n";
    }
  }
  const runner::Result refused = run({"lines", "--input", "-"}, table);
  // Of 22 refused rows, 20 are named and the other 2 only counted. The 22 good rows are not
  // answered either, since one refusal stops the whole run.
  EXPECT_EQ(refused.error, expected + "erlang-lines: standard input: 2 more refused lines\n");
  EXPECT_EQ(refused.output, "");
  EXPECT_EQ(refused.exitcode, 2);
}

// The sanitizers reserve far more memory than any limit of the program's own, and read a million
// rows too slowly for the hang guard.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
// Clang's test for the sanitizer; the branch above takes compilers that define
// __SANITIZE_ADDRESS__, as GCC does.
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

// A file at the limits of --input, read in a bounded memory: the largest file of rows, and files
// too large, refused by their size or as they come, before they take memory. The bound is far
// below what the rows took when each kept a plan of its own (about 480 bytes a row).
TEST(subcommand_test, InputFilesAtTheirLimitsTakeLittleMemory) {
  runner::RunOptions bounded;
  // The rows are thrown away, so the checks below can look only at the error text and the status.
  bounded.output_path = "/dev/null";
  // 128 MiB is 134217728 bytes; a million rows at 480 bytes each would need 480000000 and could
  // not fit.
  if (!kSanitized) bounded.data_limit = 128ul << 20;
  const std::string too_large = runner::temp_file_path();
  // One byte over the limit of 64 MiB, 67108864 bytes. truncate does not create a file, so
  // temp_file_path has to have left one at that path.
  ASSERT_EQ(truncate(too_large.c_str(), (64l << 20) + 1), 0);  // sparse: no disk taken
  const runner::Result sized = run({"lines", "--input", too_large}, "", bounded);
  EXPECT_EQ(sized.error,
            "erlang-lines: cannot read " + too_large + ": larger than 67108864 bytes\n");
  EXPECT_EQ(sized.exitcode, 2);
  std::remove(too_large.c_str());
  // A pipe has no size to ask for beforehand, so this limit has to be noticed while reading. The
  // line would be a valid row if its comment did not count: 6 bytes, 64 MiB of x and a newline are
  // 7 bytes over.
  const std::string long_comment = "1% 1 #" + std::string(64u << 20, 'x') + "\n";
  const runner::Result piped = run({"lines", "--input", "-"}, long_comment, bounded);
  EXPECT_EQ(piped.error, "erlang-lines: cannot read standard input: larger than 67108864 bytes\n");
  EXPECT_EQ(piped.exitcode, 2);
  // GTEST_SKIP returns from the test, so what stands above is still checked in a sanitized build.
  // The large file is already removed by then.
  if (kSanitized) GTEST_SKIP() << "a million rows are for the build without sanitizers";

  std::string rows;
  // The two kinds of row are 5 and 15 bytes long, so a million take 10000000 bytes. That is far
  // below the size limit, which leaves the row limit as the one under test.
  for (int i = 0; i < 1'000'000; ++i) rows += i % 2 == 0 ? "1% 1\n" : "0.02 2.5 # two\n";
  const std::string largest = write_file(rows);
  // One row more than the limit: exactly 1000000 rows must be answered, 1000001 refused.
  const std::string too_many = write_file(rows + "1% 1\n");
  const runner::Result answered = run({"lines", "-j", "2", "--input", largest}, "", bounded);
  EXPECT_EQ(answered.exitcode, 0);
  EXPECT_EQ(answered.error, "");
  const runner::Result counted = run({"lines", "-j", "2", "--input", too_many}, "", bounded);
  EXPECT_EQ(counted.error, "erlang-lines: " + too_many + ": more than 1000000 rows\n");
  EXPECT_EQ(counted.exitcode, 2);
  for (const std::string& path : {largest, too_many}) std::remove(path.c_str());
}

// A conversion of the run converts the load of every line of an input file, as of the command
// line.
TEST(subcommand_test, ConversionsConvertTheRowsOfAnInputFile) {
  // For load each line holds lines and then loss. The answer is in whole calls of 3 minutes, and
  // the Erlangs follow from it: 162 * 3 / 60 = 8.1 and 3173 * 3 / 60 = 158.65. The comment after
  // the second row must not disturb its values.
  const std::string file = write_file("15 1%\n168 3%  # the busy hour\n");
  const runner::Result r = run({"load", "--holding", "3m", "--format", "csv", "--input", file});
  EXPECT_EQ(r.output,
            "loss,load,erlangs,lines,blocking,reason\r\n"
            "0.01,162,8.10000,15,0.00993100,\r\n"
            "0.03,3173,158.650,168,0.0299305,\r\n");
  EXPECT_EQ(r.exitcode, 0);
  std::remove(file.c_str());
}

}  // namespace
