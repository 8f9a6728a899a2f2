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
runner::OPTIONS TOSPOOLER(const TEMPDIR& dir) {
  runner::OPTIONS options;
  options.spooler = true;
  options.environment = {{"PATH", dir / "bin"}};
  return options;
}

// Whether signal sig is set in a SigIgn line of /proc/PID/status.
bool IGNORED(const std::string& sigign, int sig) {
  const std::size_t colon = sigign.find(':');
  if (colon == std::string::npos) return false;
  const unsigned long long mask = std::strtoull(sigign.c_str() + colon + 1, nullptr, 16);
  return (mask >> (sig - 1) & 1) != 0;
}

// With a standard handle closed the spooler's job must go where a printer file's table goes: the
// table, and only the table, reaches lp whenever a printer file would get it.
TEST(SPOOLERRUN, AClosedStandardHandleLeavesTheJobOnThePrintersOwnHandle) {
  for (const int closed : {0, 1, 2}) {
    runner::OPTIONS tofile;
    tofile.closed_handles = {closed};
    const runner::RESULT withfile = runner::RUN(ERLANG_LINES, EXAMPLEIN, tofile);
    TEMPDIR lp;
    INSTALLLP(lp, "bin", TAKES);
    runner::OPTIONS tolp = TOSPOOLER(lp);
    tolp.closed_handles = {closed};
    const runner::RESULT withlp = runner::RUN(ERLANG_LINES, EXAMPLEIN, tolp);
    const std::string shown = "handle " + std::to_string(closed) + " closed";
    EXPECT_EQ(withlp.output, withfile.output) << shown;
    EXPECT_EQ(withlp.exitcode, withfile.exitcode) << shown;
    EXPECT_EQ(withfile.printer.empty() ? "" : TABLE, withfile.printer) << shown;
    EXPECT_EQ(lp.HAS("ran"), !withfile.printer.empty()) << shown;
    if (!withfile.printer.empty()) {
      EXPECT_EQ(lp.READ("job"), TABLEUTF8) << shown;
    }
  }
}

// A parent may leave SIGCHLD, SIGPIPE and SIGXFSZ ignored: lp must still be waited for, and it
// gets the default reactions to a broken pipe and an exceeded file size whatever the program's.
TEST(SPOOLERRUN, SignalsLeftIgnoredByTheParentChangeNothing) {
  TEMPDIR lp;
  INSTALLLP(lp, "bin", TAKES);
  runner::OPTIONS options = TOSPOOLER(lp);
  options.ignored_signals = {SIGCHLD, SIGPIPE, SIGXFSZ};
  const runner::RESULT run = runner::RUN(ERLANG_LINES, EXAMPLEIN, options);
  EXPECT_EQ(run.output, START + EXAMPLEDIALOGUE);  // no word that printing failed
  EXPECT_EQ(run.exitcode, 0);
  EXPECT_EQ(lp.READ("job"), TABLEUTF8);
  const std::string sigign = lp.READ("sigign");
  ASSERT_NE(sigign, "");
  EXPECT_FALSE(IGNORED(sigign, SIGPIPE)) << sigign;
  EXPECT_FALSE(IGNORED(sigign, SIGXFSZ)) << sigign;
}

// Stopped while it waits for lp, the program terminates lp before it ends: by the break key with
// 255, by SIGTERM and SIGHUP with that signal. The table is not shown on the console either.
TEST(SPOOLERRUN, AStopWhileLpRunsTerminatesIt) {
  const struct {
    int sig;
    int exitcode;
  } cases[] = {{SIGINT, 255}, {SIGTERM, -SIGTERM}, {SIGHUP, -SIGHUP}};
  for (const auto& c : cases) {
    TEMPDIR lp;
    INSTALLLP(lp, "bin", HOLDS);
    runner::Running run(ERLANG_LINES, EXAMPLEIN, TOSPOOLER(lp));
    ASSERT_TRUE(AWAIT([&] { return lp.HAS("read"); }, std::chrono::seconds(10))) << c.sig;
    ::kill(run.pid(), c.sig);
    const runner::RESULT ended = run.finish();
    EXPECT_EQ(ended.exitcode, c.exitcode) << c.sig;
    EXPECT_EQ(ended.output, START + EXAMPLEDIALOGUE) << c.sig;
    EXPECT_TRUE(lp.HAS("terminated")) << c.sig;
  }
}

// At a terminal lp gets the Ctrl-C too; the stand-in ignores it, so what ends it is the program.
TEST(SPOOLERRUN, CtrlCAtATerminalWhileLpRunsTerminatesIt) {
  TEMPDIR lp;
  INSTALLLP(lp, "bin", HOLDS);
  runner::TERMINAL t(ERLANG_LINES, "", {{"PATH", lp / "bin"}});
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  Ваша фамилия ? (рус. шрифт) ")));
  t.TYPE("Petrov\r0.01\r10\ry\rn\r");
  ASSERT_TRUE(t.EXPECT(UTF8(u8"  БУДЕМ ЕЩЕ СЧИТАТЬ? (Y/N) (лат) ")));
  ASSERT_TRUE(AWAIT([&] { return lp.HAS("read"); }, std::chrono::seconds(10)));
  t.TYPE("\x03");
  EXPECT_EQ(t.WAIT(), 255);
  EXPECT_TRUE(lp.HAS("terminated"));
}

}  // namespace
