// What the subcommands' end-to-end tests share: the built program run with arguments and input,
// and a table of command lines, each with its exact standard output, standard error and exit
// code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/run_program.h"

namespace subcommand_cases {

inline runner::Result run(std::vector<std::string> args, std::string_view input = "",
                          runner::RunOptions options = {}) {
  options.args = std::move(args);
  return runner::run(ERLANG_LINES, input, options);
}

struct Case {
  std::vector<std::string> args;
  std::string output;
  std::string error;
  int exitcode;
};

inline void check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& a : c.args) line += a + " ";
    const runner::Result r = run(c.args);
    EXPECT_EQ(r.output, c.output) << line;
    EXPECT_EQ(r.error, c.error) << line;
    EXPECT_EQ(r.exitcode, c.exitcode) << line;
    EXPECT_EQ(r.printer, "") << line;  // nothing reaches the printer unless asked
  }
}

}  // namespace subcommand_cases
