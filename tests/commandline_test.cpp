// The program's own command line: --help and --version answer without starting the dialogue,
// an argument that names no subcommand is refused with exit code 2, and a fault of the options
// reads the same in every command.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/run_program.h"

namespace {

runner::Result run_with(std::vector<std::string> args, std::string_view input = "",
                        runner::RunOptions options = {}) {
  options.args = std::move(args);
  return runner::run(ERLANG_LINES, input, options);
}

TEST(commandline_test, HelpAndVersionAnswerAndEndWithoutTheDialogue) {
  // A printer target that does not exist yet: start-up would create it.
  const std::string dir = runner::temp_file_path();
  unlink(dir.c_str());
  ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);
  runner::RunOptions target;
  target.printer = dir + "/printer";
  for (const char* flag : {"--help", "-h"}) {
    const runner::Result help = run_with({flag}, "surname\r\n", target);
    EXPECT_EQ(help.exitcode, 0);
    EXPECT_EQ(help.output.rfind("Usage: erlang-lines [--help | --version]\n", 0), 0u)
        << help.output;
    for (const char* word : {"Ctrl-C", "ERLANG_LINES_PRINTER", "PRINTER", "lp", "lines", "load"}) {
      EXPECT_NE(help.output.find(word), std::string::npos) << word;
    }
    EXPECT_NE(access(target.printer->c_str(), F_OK), 0) << "start-up ran: the printer was created";
  }
  unlink(target.printer->c_str());
  rmdir(dir.c_str());

  const runner::Result version = run_with({"--version"});
  EXPECT_EQ(version.exitcode, 0);
  EXPECT_EQ(version.output, "erlang-lines " ERLANG_LINES_VERSION "\n");
}

// The program's own answers go out as the subcommands' rows do.
TEST(commandline_test, HelpAndVersionIntoAFullOrClosedOutputAreCode3) {
  const std::vector<runner::FailingOutput> outputs = runner::failing_outputs();
  for (const char* flag : {"--help", "-h", "--version"}) {
    for (const auto& o : outputs) {
      const runner::Result r = run_with({flag}, "", o.output);
      EXPECT_EQ(r.exitcode, o.exitcode) << flag << ": " << o.error;
      EXPECT_EQ(r.error, o.error) << flag;
      EXPECT_EQ(r.output, "") << flag;
    }
  }
}

TEST(commandline_test, AnyOtherArgumentIsRefusedWithCode2) {
  const struct {
    std::vector<std::string> args;
    const char* refused;
  } cases[] = {
      {{"-x"}, "-x"},
      {{"--helpme"}, "--helpme"},
      {{"input.txt"}, "input.txt"},
      {{"Lines"}, "Lines"},
      {{"-h", "lines"}, "lines"},
      {{""}, ""},
      {{"--help", "extra"}, "extra"},
      {{"--version", "--help"}, "--help"},
  };
  for (const auto& c : cases) {
    const runner::Result r = run_with(c.args, "surname\r\n");
    EXPECT_EQ(r.exitcode, 2) << c.refused;
    EXPECT_EQ(r.output, "") << c.refused;  // nothing on standard output: no banner, no usage
  }
}

// A fault of the options reads the same in every command of the program, the program's own
// options included: one parser reads them all.
TEST(commandline_test, OneMessageForEachFaultInEveryCommand) {
  const std::string own = " (try erlang-lines --help)\n";
  const std::string lines = " (try erlang-lines lines --help)\n";
  const std::string serve = " (try erlang-lines serve --help)\n";
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"-x"}, "erlang-lines: unknown option '-x'" + own},
      {{"--helpme"}, "erlang-lines: unknown option '--helpme'" + own},
      {{"--version=1"}, "erlang-lines: unknown option '--version=1'" + own},
      {{"input.txt"}, "erlang-lines: unknown argument 'input.txt'" + own},
      {{"--help", "extra"}, "erlang-lines: unknown argument 'extra'" + own},
      {{"--"}, "erlang-lines: unknown argument '--'" + own},
      {{"--version", "--help"}, "erlang-lines: --help and --version each go alone" + own},
      {{"lines", "--verbose", "1%", "10"},
       "erlang-lines: unknown option '--verbose' for lines" + lines},
      {{"serve", "--verbose"}, "erlang-lines: unknown option '--verbose' for serve" + serve},
      {{"lines", "-j2", "--jobs=2", "1%", "10"},
       "erlang-lines: option '--jobs' given twice" + lines},
      {{"serve", "-j2", "--jobs=2"}, "erlang-lines: option '--jobs' given twice" + serve},
      {{"lines", "1%", "10", "--jobs"}, "erlang-lines: option '--jobs' needs a value" + lines},
      {{"serve", "--jobs"}, "erlang-lines: option '--jobs' needs a value" + serve},
      {{"lines", "-j0", "1%", "10"},
       "erlang-lines: -j '0' must be a whole number from 1 to 1024\n"},
      {{"serve", "-j0"}, "erlang-lines: -j '0' must be a whole number from 1 to 1024\n"},
  };
  for (const auto& c : cases) {
    const runner::Result r = run_with(c.args, "surname\r\n");
    EXPECT_EQ(r.error, c.error) << c.args[0];
    EXPECT_EQ(r.exitcode, 2) << c.error;
    EXPECT_EQ(r.output, "") << c.error;
  }
}

}  // namespace
