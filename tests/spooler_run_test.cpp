// Whole sessions printing through a stand-in lp when the process starts in an odd state (a closed
// standard handle, signals left ignored by its parent) or is stopped while the job runs: the job
// follows the printer's own handle, lp is waited for, and a stop cancels the job.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>

#include "tests/spooler_fixture.h"

namespace {

using namespace spooler;

// Options for a session whose printer is the stand-in lp in dir/bin.
runner::RunOptions to_spooler(const TempDir& dir) {
  runner::RunOptions options;
  options.spooler = true;
  options.environment = {{"PATH", dir / "bin"}};
  return options;
}

// Whether signal sig is set in a SigIgn line of /proc/PID/status.
bool ignored(const std::string& sigign, int sig) {
  const std::size_t colon = sigign.find(':');
  if (colon == std::string::npos) return false;
  const unsigned long long mask = std::strtoull(sigign.c_str() + colon + 1, nullptr, 16);
  return (mask >> (sig - 1) & 1) != 0;
}

// With a standard handle closed the spooler's job must go where a printer file's table goes: the
// table, and only the table, reaches lp whenever a printer file would get it.
TEST(spooler_run, AClosedStandardHandleLeavesTheJobOnThePrintersOwnHandle) {
  for (const int closed : {0, 1, 2}) {
    runner::RunOptions tofile;
    tofile.closed_handles = {closed};
    const runner::Result withfile = runner::run(ERLANG_LINES, kExampleIn, tofile);
    TempDir lp;
    install_lp(lp, "bin", kTakes);
    runner::RunOptions tolp = to_spooler(lp);
    tolp.closed_handles = {closed};
    const runner::Result withlp = runner::run(ERLANG_LINES, kExampleIn, tolp);
    const std::string shown = "handle " + std::to_string(closed) + " closed";
    EXPECT_EQ(withlp.output, withfile.output) << shown;
    EXPECT_EQ(withlp.exitcode, withfile.exitcode) << shown;
    EXPECT_EQ(withfile.printer.empty() ? "" : kTable, withfile.printer) << shown;
    EXPECT_EQ(lp.has("ran"), !withfile.printer.empty()) << shown;
    if (!withfile.printer.empty()) {
      EXPECT_EQ(lp.read_handle("job"), kTableUtf8) << shown;
    }
  }
}

// A parent may leave SIGCHLD, SIGPIPE and SIGXFSZ ignored: lp must still be waited for, and it
// gets the default reactions to a broken pipe and an exceeded file size whatever the program's.
TEST(spooler_run, SignalsLeftIgnoredByTheParentChangeNothing) {
  TempDir lp;
  install_lp(lp, "bin", kTakes);
  runner::RunOptions options = to_spooler(lp);
  options.ignored_signals = {SIGCHLD, SIGPIPE, SIGXFSZ};
  const runner::Result run = runner::run(ERLANG_LINES, kExampleIn, options);
  EXPECT_EQ(run.output, kStart + kExampleDialogue);  // no word that printing failed
  EXPECT_EQ(run.exitcode, 0);
  EXPECT_EQ(lp.read_handle("job"), kTableUtf8);
  const std::string sigign = lp.read_handle("sigign");
  ASSERT_NE(sigign, "");
  EXPECT_FALSE(ignored(sigign, SIGPIPE)) << sigign;
  EXPECT_FALSE(ignored(sigign, SIGXFSZ)) << sigign;
}

// Stopped while it waits for lp, the program terminates lp before it ends: by the break key with
// 255, by SIGTERM and SIGHUP with that signal. The table is not shown on the console either.
TEST(spooler_run, AStopWhileLpRunsTerminatesIt) {
  const struct {
    int sig;
    int exitcode;
  } cases[] = {{SIGINT, 255}, {SIGTERM, -SIGTERM}, {SIGHUP, -SIGHUP}};
  for (const auto& c : cases) {
    TempDir lp;
    install_lp(lp, "bin", kHolds);
    runner::Running run(ERLANG_LINES, kExampleIn, to_spooler(lp));
    ASSERT_TRUE(await_true([&] { return lp.has("read"); }, std::chrono::seconds(10))) << c.sig;
    ::kill(run.pid(), c.sig);
    const runner::Result ended = run.finish();
    EXPECT_EQ(ended.exitcode, c.exitcode) << c.sig;
    EXPECT_EQ(ended.output, kStart + kExampleDialogue) << c.sig;
    EXPECT_TRUE(lp.has("terminated")) << c.sig;
  }
}

// At a terminal lp gets the Ctrl-C too; the stand-in ignores it, so what ends it is the program.
TEST(spooler_run, CtrlCAtATerminalWhileLpRunsTerminatesIt) {
  TempDir lp;
  install_lp(lp, "bin", kHolds);
  runner::Terminal t(ERLANG_LINES, "", {{"PATH", lp / "bin"}});
  ASSERT_TRUE(t.expect(as_utf8(u8"  Ваша фамилия ? (рус. шрифт) ")));
  t.type("Petrov\r0.01\r10\ry\rn\r");
  ASSERT_TRUE(t.expect(as_utf8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ")));
  ASSERT_TRUE(await_true([&] { return lp.has("read"); }, std::chrono::seconds(10)));
  t.type("\x03");
  EXPECT_EQ(t.wait(), 255);
  EXPECT_TRUE(lp.has("terminated"));
}

}  // namespace
