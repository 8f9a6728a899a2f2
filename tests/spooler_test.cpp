// Printing through the system print spooler with a stand-in lp on PATH: what the printer hands
// the spooler (its arguments, its bytes, its descriptors), when it starts a job at all, and how
// a failing lp is met, in the platform layer and in whole sessions of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/platform.h"
#include "tests/spooler_fixture.h"
#include "tests/stream_fixture.h"

namespace {

using namespace spooler;
using platform::HANDLE;

// Every test starts with no printer target named and PATH on the stand-in's directory.
class FAKESPOOLER : public ::testing::Test {
 protected:
  TEMPDIR dir;
  ENVIRONMENT target{"ERLANG_LINES_PRINTER", std::nullopt};
  ENVIRONMENT path{"PATH", dir / "bin"};
  ~FAKESPOOLER() override { platform::FINISHPRINTER(); }

  // One write request of the bytes on the handle; its code.
  static std::uint16_t PRINT(HANDLE handle, std::string_view bytes) {
    std::uint16_t written = 0;
    return platform::WRITE(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                           static_cast<std::uint16_t>(bytes.size()), written);
  }
};

TEST_F(FAKESPOOLER, TheOpenFindsLpOnPathOrFailsWith152) {
  INSTALLLP(dir, "good", TAKES);
  INSTALLLP(dir, "relative", TAKES);
  fs::create_directories(dir / "plain");
  WRITEFILE(dir / "plain/lp", "#!/bin/sh\n", fs::perms::owner_read);
  fs::create_directories(dir / "directory/lp");
  const std::string good = dir / "good";
  const struct {
    std::optional<std::string> path;
    std::uint16_t code;
  } cases[] = {
      {good, 0},
      {dir / "plain" + ":" + dir / "directory" + ":" + good, 0},  // not executable, not a file
      {"::" + good + ":", 0},
      {"relative:" + good, 0},  // a relative entry is never searched
      {"relative", 152},
      {dir / "none", 152},
      {"", 152},
      {std::nullopt, 152},
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path);
  for (const auto& c : cases) {
    fs::remove(dir / "ran");
    ENVIRONMENT path("PATH", c.path);
    HANDLE handle = 0;
    const std::string shown = c.path.value_or("(unset)");
    ASSERT_EQ(platform::CREATE("LPT1", handle), c.code) << shown;
    if (c.code != 0) continue;
    EXPECT_EQ(PRINT(handle, "x"), 0) << shown;
    EXPECT_EQ(platform::FINISHPRINTER(), 0) << shown;
    EXPECT_EQ(dir.READ("ran"), good + "/lp\n") << shown;
    platform::CLOSE(handle);
  }
  fs::current_path(cwd);
}

// Whatever lp says on its output and its messages, and with a descriptor of ours open that
// would leak into it.
TEST_F(FAKESPOOLER, TheJobStartsAtTheFirstByteAndGetsUtf8FromLpAlone) {
  const int watched = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC: inherited unless closed
  INSTALLLP(dir, "bin", TAKES, watched);
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  std::uint16_t info = 0;
  EXPECT_EQ(platform::GETDEVICEINFO(handle, info), 0);
  EXPECT_EQ(info, platform::DEVICEISCHAR);  // flushed at every statement end
  EXPECT_FALSE(dir.HAS("ran"));
  TEMPFILE console;
  const int savedout = ::dup(1), savederr = ::dup(2);
  const int consolefd = ::open(console.path.c_str(), O_WRONLY);
  ::dup2(consolefd, 1), ::dup2(consolefd, 2), ::close(consolefd);
  const std::uint16_t first = PRINT(handle, u8"ФАМИЛИЯ Ёлкин\r\n"_cp866.view());
  const std::uint16_t second = PRINT(handle, u8"╔═╗ 0.010 №\r\n"_cp866.view());
  const std::uint16_t finished = platform::FINISHPRINTER();
  ::dup2(savedout, 1), ::dup2(savederr, 2), ::close(savedout), ::close(savederr);
  ::close(watched);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(dir.READ("job"), UTF8(u8"ФАМИЛИЯ Ёлкин\r\n╔═╗ 0.010 №\r\n"));
  EXPECT_EQ(dir.READ("args"), "-s\n");
  EXPECT_EQ(console.CONTENT(), "");
  EXPECT_FALSE(dir.HAS("inherited"));
  EXPECT_EQ(platform::FINISHPRINTER(), 0);  // that job is over; no other was started
  platform::CLOSE(handle);
}

TEST_F(FAKESPOOLER, NothingPrintedSendsNoJob) {
  INSTALLLP(dir, "bin", TAKES);
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  EXPECT_EQ(platform::FINISHPRINTER(), 0);
  EXPECT_FALSE(dir.HAS("ran"));
  platform::CLOSE(handle);
}

TEST_F(FAKESPOOLER, AFailingLpIsAPrinterFault) {
  const struct {
    const char* name;
    const char* body;
    const char* shell;
    std::uint16_t first, second, finished;
  } cases[] = {
      {"ends with status 1", REFUSES, "/bin/sh", 0, 0, 160},
      {"is killed", KILLED, "/bin/sh", 0, 0, 160},
      {"closes its input and ends", CLOSESINPUT, "/bin/sh", 0, 162, 160},
      {"cannot start", TAKES, "/nonexistent-erlang-lines/sh", 152, 152, 152},
  };
  for (const auto& c : cases) {
    TEMPDIR lp;
    ENVIRONMENT path("PATH", lp / "bin");
    INSTALLLP(lp, "bin", c.body, -1, c.shell);
    HANDLE handle = 0;
    ASSERT_EQ(platform::CREATE("LPT1", handle), 0) << c.name;
    EXPECT_EQ(PRINT(handle, "row 1\r\n"), c.first) << c.name;
    if (c.body == CLOSESINPUT) {
      ASSERT_TRUE(AWAIT([&] { return lp.HAS("closed"); }, std::chrono::seconds(10))) << c.name;
    }
    EXPECT_EQ(PRINT(handle, "row 2\r\n"), c.second) << c.name;
    EXPECT_EQ(platform::FINISHPRINTER(), c.finished) << c.name;
    EXPECT_EQ(platform::FINISHPRINTER(), 0) << c.name;
    platform::CLOSE(handle);
  }
}

// A stream closed before the end of the summary ends the job's input; finishing then waits for
// lp and leaves alone a descriptor that took the freed number.
TEST_F(FAKESPOOLER, ClosingTheHandleEndsTheJobsInput) {
  INSTALLLP(dir, "bin", TAKES);
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  EXPECT_EQ(PRINT(handle, "row\r\n"), 0);
  EXPECT_EQ(platform::CLOSE(handle), 0);
  TEMPFILE other;
  const int fd = ::open(other.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd != handle) {  // onto the freed number, whatever open chose
    ASSERT_EQ(::dup3(fd, handle, O_CLOEXEC), handle);
    ::close(fd);
  }
  EXPECT_EQ(platform::FINISHPRINTER(), 0);
  EXPECT_EQ(dir.READ("job"), "row\r\n");
  EXPECT_EQ(::write(handle, "kept", 4), 4);
  EXPECT_EQ(other.CONTENT(), "kept");
  ::close(handle);
}

// A job cancelled while its input is still open: lp is terminated first, so that it never sees
// the end of half a table and the spooler never prints it.
TEST_F(FAKESPOOLER, ACancelledJobsLpIsTerminatedBeforeItsInputEnds) {
  INSTALLLP(dir, "bin", HOLDSOPEN);
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  EXPECT_EQ(PRINT(handle, "row 1\r\n"), 0);
  ASSERT_TRUE(AWAIT([&] { return dir.HAS("read"); }, std::chrono::seconds(10)));
  platform::cancel_printer();
  EXPECT_TRUE(dir.HAS("terminated"));
  EXPECT_FALSE(dir.HAS("eof"));
  EXPECT_EQ(platform::FINISHPRINTER(), 0);  // nothing is left to finish
  platform::CLOSE(handle);
}

TEST_F(FAKESPOOLER, ANamedTargetTakesCp866AndTheSpoolerIsNotUsed) {
  INSTALLLP(dir, "bin", TAKES);
  TEMPFILE file;
  ENVIRONMENT named("ERLANG_LINES_PRINTER", file.path);
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  EXPECT_EQ(PRINT(handle, u8"ИТОГ\r\n"_cp866.view()), 0);
  EXPECT_EQ(platform::FINISHPRINTER(), 0);
  EXPECT_EQ(file.CONTENT(), u8"ИТОГ\r\n"_cp866.view());
  EXPECT_FALSE(dir.HAS("ran"));
  platform::CLOSE(handle);
}

// Whole sessions of the program with no printer target named and a stand-in lp, or none.
TEST(FAKESPOOLERRUN, TheSummaryGoesToTheSpoolerOrToTheConsole) {
  const std::string WARNED = BANNER + PRINTERWILLFAIL + SURNAME + CRLF + CRLF;
  const struct {
    const char* name;
    const char* lp;  // nullptr: no lp on PATH
    std::string input, output;
    std::optional<std::string> job;
  } cases[] = {
      {"the table goes to the spooler in UTF-8", TAKES, EXAMPLEIN, START + EXAMPLEDIALOGUE,
       TABLEUTF8},
      {"nothing remembered sends no job", TAKES, NOTHINGIN, START + NOTHINGDIALOGUE, std::nullopt},
      {"a failing lp leaves the table on the console", REFUSES, EXAMPLEIN,
       START + EXAMPLEDIALOGUE + PRINTERFAILED + TABLE, TABLEUTF8},
      {"without lp the start warns and the table goes to the console", nullptr, EXAMPLEIN,
       WARNED + EXAMPLEDIALOGUE + PRINTERFAILED + TABLE, std::nullopt},
  };
  for (const auto& c : cases) {
    TEMPDIR lp;
    if (c.lp != nullptr) INSTALLLP(lp, "bin", c.lp);
    runner::OPTIONS options;
    options.spooler = true;
    options.environment = {{"PATH", lp / "bin"}};
    const runner::RESULT run = runner::RUN(ERLANG_LINES, c.input, options);
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(run.exitcode, 0) << c.name;
    EXPECT_EQ(lp.HAS("ran"), c.job.has_value()) << c.name;  // lp never started without a job
    if (c.job) {
      EXPECT_EQ(lp.READ("job"), *c.job) << c.name;
      EXPECT_EQ(lp.READ("args"), "-s\n") << c.name;
    }
  }
}

}  // namespace
