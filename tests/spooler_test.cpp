// Printing through the system print spooler with a stand-in lp on PATH: what the printer hands
// the spooler (its arguments, its bytes, its descriptors), when it starts a job at all, and how
// a failing lp is met, in the platform layer and in whole sessions of the program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/codes.h"
#include "platform/platform.h"
#include "tests/spooler_fixture.h"
#include "tests/stream_fixture.h"

namespace {

using namespace spooler;
using platform::Handle;

// The descriptors this process has open.
std::size_t open_descriptors() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

// Every test starts with no printer target named and PATH on the stand-in's directory.
class fake_spooler : public ::testing::Test {
 protected:
  TempDir dir;
  Environment target{"ERLANG_LINES_PRINTER", std::nullopt};
  Environment path{"PATH", dir / "bin"};
  ~fake_spooler() override { platform::finish_printer(); }

  // One write request of the bytes on the handle; its code.
  static std::uint16_t print(Handle handle, std::string_view bytes) {
    std::uint16_t written = 0;
    return platform::write_handle(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                  static_cast<std::uint16_t>(bytes.size()), written);
  }
};

TEST_F(fake_spooler, TheOpenFindsLpOnPathOrFailsWith152) {
  install_lp(dir, "good", kTakes);
  install_lp(dir, "relative", kTakes);
  fs::create_directories(dir / "plain");
  write_file(dir / "plain/lp", "#!/bin/sh\n", fs::perms::owner_read);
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
      {"relative", platform::kNotReady},
      {dir / "none", platform::kNotReady},
      {"", platform::kNotReady},
      {std::nullopt, platform::kNotReady},
  };
  const fs::path cwd = fs::current_path();
  fs::current_path(dir.path);
  for (const auto& c : cases) {
    fs::remove(dir / "ran");
    Environment path("PATH", c.path);
    Handle handle = 0;
    const std::string shown = c.path.value_or("(unset)");
    ASSERT_EQ(platform::create_file("LPT1", handle), c.code) << shown;
    if (c.code != 0) continue;
    EXPECT_EQ(print(handle, "x"), 0) << shown;
    EXPECT_EQ(platform::finish_printer(), 0) << shown;
    EXPECT_EQ(dir.read_handle("ran"), good + "/lp\n") << shown;
    platform::close_handle(handle);
  }
  fs::current_path(cwd);
}

// Whatever lp says on its output and its messages, and with a descriptor of ours open that
// would leak into it.
TEST_F(fake_spooler, TheJobStartsAtTheFirstByteAndGetsUtf8FromLpAlone) {
  const int watched = ::open("/dev/null", O_RDONLY);  // no O_CLOEXEC: inherited unless closed
  install_lp(dir, "bin", kTakes, watched);
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  std::uint16_t info = 0;
  EXPECT_EQ(platform::get_device_info(handle, info), 0);
  EXPECT_EQ(info, platform::kDeviceIsChar);  // flushed at every statement end
  EXPECT_FALSE(dir.has("ran"));
  TempFile console;
  const int savedout = ::dup(1), savederr = ::dup(2);
  const int consolefd = ::open(console.path.c_str(), O_WRONLY);
  ::dup2(consolefd, 1), ::dup2(consolefd, 2), ::close(consolefd);
  const std::uint16_t first = print(handle, u8"ФАМИЛИЯ Ёлкин\r\n"_cp866.view());
  const std::uint16_t second = print(handle, u8"╔═╗ 0.010 №\r\n"_cp866.view());
  const std::uint16_t finished = platform::finish_printer();
  ::dup2(savedout, 1), ::dup2(savederr, 2), ::close(savedout), ::close(savederr);
  ::close(watched);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(second, 0);
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(dir.read_handle("job"), as_utf8(u8"ФАМИЛИЯ Ёлкин\r\n╔═╗ 0.010 №\r\n"));
  EXPECT_EQ(dir.read_handle("args"), "-s\n");
  EXPECT_EQ(console.content(), "");
  EXPECT_FALSE(dir.has("inherited"));
  EXPECT_EQ(platform::finish_printer(), 0);  // that job is over; no other was started
  platform::close_handle(handle);
}

TEST_F(fake_spooler, NothingPrintedSendsNoJob) {
  install_lp(dir, "bin", kTakes);
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  EXPECT_EQ(platform::finish_printer(), 0);
  EXPECT_FALSE(dir.has("ran"));
  platform::close_handle(handle);
}

// The fault, and the words for it: how lp ended and the first line it said.
TEST_F(fake_spooler, AFailingLpIsAPrinterFault) {
  const struct {
    const char* name;
    const char* body;
    const char* shell;
    std::uint16_t first, second, finished;
    const char* said;
  } cases[] = {
      {"ends with status 1", kRefuses, "/bin/sh", 0, 0, platform::kWriteFault,
       "lp ended with status 1: lp: no such queue"},
      {"is killed", kKilled, "/bin/sh", 0, 0, platform::kWriteFault, "lp was ended by signal 9"},
      {"closes its input and ends", kClosesInput, "/bin/sh", 0, platform::kGeneralFailure,
       platform::kWriteFault, "lp ended with status 3"},
      {"cannot start", kTakes, "/nonexistent-erlang-lines/sh", platform::kNotReady,
       platform::kNotReady, platform::kNotReady,
       "lp could not be started: No such file or directory"},
  };
  for (const auto& c : cases) {
    TempDir lp;
    Environment path("PATH", lp / "bin");
    install_lp(lp, "bin", c.body, -1, c.shell);
    const std::size_t descriptors = open_descriptors();
    Handle handle = 0;
    ASSERT_EQ(platform::create_file("LPT1", handle), 0) << c.name;
    EXPECT_EQ(print(handle, "row 1\r\n"), c.first) << c.name;
    if (c.body == kClosesInput) {
      ASSERT_TRUE(await_true([&] { return lp.has("closed"); }, std::chrono::seconds(10))) << c.name;
    }
    EXPECT_EQ(print(handle, "row 2\r\n"), c.second) << c.name;
    EXPECT_EQ(platform::finish_printer(), c.finished) << c.name;
    EXPECT_EQ(platform::printer_failure(c.finished), c.said) << c.name;
    EXPECT_EQ(platform::finish_printer(), 0) << c.name;
    platform::close_handle(handle);
    EXPECT_EQ(open_descriptors(), descriptors) << c.name << ": the job left a descriptor open";
  }
}

// A stream closed before the end of the summary ends the job's input; finishing then waits for
// lp and leaves alone a descriptor that took the freed number.
TEST_F(fake_spooler, ClosingTheHandleEndsTheJobsInput) {
  install_lp(dir, "bin", kTakes);
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  EXPECT_EQ(print(handle, "row\r\n"), 0);
  EXPECT_EQ(platform::close_handle(handle), 0);
  TempFile other;
  const int fd = ::open(other.path.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd != handle) {  // onto the freed number, whatever open chose
    ASSERT_EQ(::dup3(fd, handle, O_CLOEXEC), handle);
    ::close(fd);
  }
  EXPECT_EQ(platform::finish_printer(), 0);
  EXPECT_EQ(dir.read_handle("job"), "row\r\n");
  EXPECT_EQ(::write(handle, "kept", 4), 4);
  EXPECT_EQ(other.content(), "kept");
  ::close(handle);
}

// A job cancelled while its input is still open: lp is terminated first, so that it never sees
// the end of half a table and the spooler never prints it.
TEST_F(fake_spooler, ACancelledJobsLpIsTerminatedBeforeItsInputEnds) {
  install_lp(dir, "bin", kHoldsOpen);
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  EXPECT_EQ(print(handle, "row 1\r\n"), 0);
  ASSERT_TRUE(await_true([&] { return dir.has("read"); }, std::chrono::seconds(10)));
  platform::cancel_printer();
  EXPECT_TRUE(dir.has("terminated"));
  EXPECT_FALSE(dir.has("eof"));
  EXPECT_EQ(platform::finish_printer(), 0);  // nothing is left to finish
  platform::close_handle(handle);
}

TEST_F(fake_spooler, ANamedTargetTakesCp866AndTheSpoolerIsNotUsed) {
  install_lp(dir, "bin", kTakes);
  TempFile file;
  Environment named("ERLANG_LINES_PRINTER", file.path);
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  EXPECT_EQ(print(handle, u8"ИТОГ\r\n"_cp866.view()), 0);
  EXPECT_EQ(platform::finish_printer(), 0);
  EXPECT_EQ(file.content(), u8"ИТОГ\r\n"_cp866.view());
  EXPECT_FALSE(dir.has("ran"));
  platform::close_handle(handle);
}

// Whole sessions of the program with no printer target named and a stand-in lp, or none.
TEST(fake_spooler_run, TheSummaryGoesToTheSpoolerOrToTheConsole) {
  const std::string kWarned = BANNER + kPrinterWillFail + kSurname + kCrlf + kCrlf;
  const struct {
    const char* name;
    const char* lp;  // nullptr: no lp on PATH
    std::string input, output;
    std::optional<std::string> job;
  } cases[] = {
      {"the table goes to the spooler in UTF-8", kTakes, kExampleIn, kStart + kExampleDialogue,
       kTableUtf8},
      {"nothing remembered sends no job", kTakes, kNothingIn, kStart + kNothingDialogue,
       std::nullopt},
      {"a failing lp leaves the table on the console", kRefuses, kExampleIn,
       kStart + kExampleDialogue + kPrinterFailed + kTable, kTableUtf8},
      {"what a failing lp says is not shown", kSaysMuch.c_str(), kExampleIn,
       kStart + kExampleDialogue + kPrinterFailed + kTable, kTableUtf8},
      {"without lp the start warns and the table goes to the console", nullptr, kExampleIn,
       kWarned + kExampleDialogue + kPrinterFailed + kTable, std::nullopt},
  };
  for (const auto& c : cases) {
    TempDir lp;
    if (c.lp != nullptr) install_lp(lp, "bin", c.lp);
    runner::RunOptions options;
    options.spooler = true;
    options.environment = {{"PATH", lp / "bin"}};
    const runner::Result run = runner::run(ERLANG_LINES, c.input, options);
    EXPECT_EQ(run.output, c.output) << c.name;
    EXPECT_EQ(run.error, "") << c.name;  // nor anything lp said
    EXPECT_EQ(run.exitcode, 0) << c.name;
    EXPECT_EQ(lp.has("ran"), c.job.has_value()) << c.name;  // lp never started without a job
    if (c.job) {
      EXPECT_EQ(lp.read_handle("job"), *c.job) << c.name;
      EXPECT_EQ(lp.read_handle("args"), "-s\n") << c.name;
    }
  }
}

}  // namespace
