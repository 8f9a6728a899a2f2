// The way out of the process: exit codes and the 33-byte run-time error report, which follows
// everything written through OUTPUT, also when the output is a file.
#include <gtest/gtest.h>

#include "tests/run_program.h"

namespace {

struct WayOut {
  const char* way;
  std::string output;
  int exitcode;
};

runner::Result run_child(const char* way, bool outputtofile = false) {
  runner::RunOptions options;
  options.args = {way};
  options.outputtofile = outputtofile;
  return runner::run(TERMINATION_CHILD, "", options);
}

const std::string kBefore = "before the fault\r\n";

const WayOut kWaysOut[] = {
    {"normal", kBefore, 0},
    {"divide", kBefore + "Runtime error 200 at 0000:0A5F.\r\n", 200},
    {"overflow", kBefore + "Runtime error 205 at 0000:0ABC.\r\n", 205},
    // Three digits with leading zeros, upper-case hexadecimal.
    {"smallcode", kBefore + "Runtime error 005 at 001F:BEEF.\r\n", 5},
    // A code above 255 is cut to its low 8 bits; HALT has no location, so no report.
    {"widecode", kBefore, 44},
    // The report does not pass through the failed streams.
    {"silenced", kBefore + "Runtime error 200 at 0000:0001.\r\n", 200},
    // Every exit procedure runs with INOUTRES cleared; the code they leave is the one reported.
    {"exitchain", kBefore + "second exit\r\nRuntime error 007 at 0000:0100.\r\n", 7},
};

TEST(termination_test, ExitCodesAndReports) {
  for (const WayOut& w : kWaysOut) {
    const runner::Result r = run_child(w.way);
    EXPECT_EQ(r.output, w.output) << w.way;
    EXPECT_EQ(r.exitcode, w.exitcode) << w.way;
  }
}

// A file gets OUTPUT's bytes only when the stream is closed; the report must still come last.
TEST(termination_test, ReportComesLastInARedirectedOutput) {
  for (const WayOut& w : kWaysOut) {
    const runner::Result r = run_child(w.way, true);
    EXPECT_EQ(r.output, w.output) << w.way;
    EXPECT_EQ(r.exitcode, w.exitcode) << w.way;
  }
}

}  // namespace
