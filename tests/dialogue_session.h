// Whole sessions of the built program as data: the typed input, and the console and printer
// bytes and exit code 0 that it must give.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/run_program.h"

struct Session {
  const char* name;
  std::string input;
  std::string output;
  std::string printer;
};

// Runs each session and checks its console bytes, its printer bytes (unless the options name
// the printer themselves) and exit code 0.
inline void check(const std::vector<Session>& sessions, const runner::RunOptions& options = {}) {
  for (const Session& s : sessions) {
    const runner::Result r = runner::run(ERLANG_LINES, s.input, options);
    EXPECT_EQ(r.output, s.output) << s.name;
    if (!options.printer) {
      EXPECT_EQ(r.printer, s.printer) << s.name;
    }
    EXPECT_EQ(r.exitcode, 0) << s.name;
  }
}
