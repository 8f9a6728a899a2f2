// What `lines --print` says when the printer cannot take the table: how lp ended and the first
// line of lp's own messages, or the target named with its fault in words; never a bare code.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/spooler_fixture.h"

namespace {

using namespace spooler;

const std::vector<std::string> kPrint = {"lines", "--print", "--surname", "Иванов",
                                         "0.01",  "10",      "20"};

// The first line as a message repeats it: control characters as "?", cut at 200 bytes before
// the character that crosses them.
std::string chatty_said() {
  std::string said = "lp:?no? queue: ";
  for (int i = 0; i < 92; ++i) said += "Ж";
  return said + "...";
}

// The table printed through a stand-in lp (body), or with no lp on PATH (nullptr).
TEST(printer_messages, AFailingSpoolerIsSaidInWords) {
  const std::string kCannot = "erlang-lines: cannot print: ";
  const std::string said = chatty_said();
  const struct {
    const char* name;
    const char* lp;
    std::string error;
    int exitcode;
  } cases[] = {
      {"lp takes the job, its note is not shown", kTakes, "", 0},
      {"lp refuses", kRefuses, kCannot + "lp ended with status 1: lp: no such queue\n", 3},
      {"lp says much", kSaysMuch.c_str(), kCannot + "lp ended with status 2: " + said + "\n", 3},
      {"lp is killed", kKilled, kCannot + "lp was ended by signal 9\n", 3},
      {"lp closes its input", kClosesInput, kCannot + "lp ended with status 3\n", 3},
      {"no lp", nullptr, "erlang-lines: the printer is not ready: no lp command on PATH\n", 3},
  };
  for (const auto& c : cases) {
    TempDir lp;
    if (c.lp != nullptr) install_lp(lp, "bin", c.lp);
    runner::RunOptions options;
    options.spooler = true;
    options.args = kPrint;
    options.environment = {{"PATH", lp / "bin"}};
    const runner::Result run = runner::run(ERLANG_LINES, "", options);
    EXPECT_EQ(run.error, c.error) << c.name;
    EXPECT_EQ(run.exitcode, c.exitcode) << c.name;
    EXPECT_EQ(run.output, "") << c.name;
    if (c.lp != nullptr && c.lp != kClosesInput) {
      EXPECT_EQ(lp.read_handle("job"), kTableUtf8) << c.name;
    }
  }
  // lp that cannot be started: its interpreter is missing.
  TempDir lp;
  install_lp(lp, "bin", kTakes, -1, "/nonexistent-erlang-lines/sh");
  runner::RunOptions options;
  options.spooler = true;
  options.args = kPrint;
  options.environment = {{"PATH", lp / "bin"}};
  const runner::Result run = runner::run(ERLANG_LINES, "", options);
  EXPECT_EQ(run.error, kCannot + "lp could not be started: No such file or directory\n");
  EXPECT_EQ(run.exitcode, 3);
}

// ERLANG_LINES_PRINTER naming a target that cannot be opened, or that fails during the table.
TEST(printer_messages, AFailingTargetIsNamedWithItsFault) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::string kNotReady = "erlang-lines: the printer is not ready: ";
  const struct {
    std::string target;
    std::string error;
    std::optional<unsigned long> file_size_limit = std::nullopt;
  } cases[] = {
      {dir / "missing/printer", kNotReady + dir / "missing/printer: file not found\n"},
      {dir / "fifo", kNotReady + dir / "fifo: device not ready\n"},  // nobody reads it
      {dir.path, kNotReady + dir.path + ": access denied\n"},
      {"/dev/full", "erlang-lines: cannot print: /dev/full: out of paper\n"},
      {dir / "small", "erlang-lines: cannot print: " + dir / "small: general failure\n", 100},
  };
  for (const auto& c : cases) {
    runner::RunOptions options;
    options.printer = c.target;
    options.args = kPrint;
    options.file_size_limit = c.file_size_limit;
    const runner::Result run = runner::run(ERLANG_LINES, "", options);
    EXPECT_EQ(run.error, c.error) << c.target;
    EXPECT_EQ(run.exitcode, 3) << c.target;
    EXPECT_EQ(run.output, "") << c.target;
  }
  EXPECT_FALSE(dir.has("missing"));
}

}  // namespace
