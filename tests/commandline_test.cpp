// The command line of erlang-lines: --help and --version answer without starting the dialogue,
// anything else is refused with exit code 2, and no arguments run the dialogue as always.
#include <gtest/gtest.h>

#include <string>

#include "tests/run_program.h"

namespace {

runner::RESULT RUNWITH(std::vector<std::string> args, std::string_view input = "") {
  runner::OPTIONS options;
  options.args = std::move(args);
  return runner::RUN(ERLANG_LINES, input, options);
}

TEST(commandline_test, help_and_version_answer_and_end_without_the_dialogue) {
  for (const char* flag : {"--help", "-h"}) {
    const runner::RESULT help = RUNWITH({flag}, "surname\r\n");
    EXPECT_EQ(help.exitcode, 0);
    EXPECT_EQ(help.output.rfind("Usage: erlang-lines [--help | --version]\n", 0), 0u)
        << help.output;
    for (const char* word : {"Ctrl-C", "ERLANG_LINES_PRINTER", "PRINTER", "lp", "lines", "load"}) {
      EXPECT_NE(help.output.find(word), std::string::npos) << word;
    }
    EXPECT_EQ(help.printer, "");  // start-up never ran: the printer target was not even created
  }

  const runner::RESULT version = RUNWITH({"--version"});
  EXPECT_EQ(version.exitcode, 0);
  EXPECT_EQ(version.output, "erlang-lines " ERLANG_LINES_VERSION "\n");
}

TEST(commandline_test, any_other_argument_is_refused_with_code_2) {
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
    const runner::RESULT r = RUNWITH(c.args, "surname\r\n");
    EXPECT_EQ(r.exitcode, 2) << c.refused;
    EXPECT_EQ(r.output, "") << c.refused;  // nothing on standard output: no banner, no usage
  }
}

}  // namespace
