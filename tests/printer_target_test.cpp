// erlang-lines with the printer target named by ERLANG_LINES_PRINTER that is not a plain new
// file: a FIFO with or without a reader, a device that stops taking bytes, a file that already
// holds a table, a file that may not grow. The console always learns where the table went, and
// the break key ends a printout that makes no progress.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

const std::string FIO = "Petrov";
const std::string kOneIn = FIO + "\r\n0.01\r\n10\r\ny\r\nn\r\n";
const std::string kOneDialogue = kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain;
const std::string kOneTable = surname_line(FIO) + kHeading + table_row("0.010", "10.000", 18);
const std::string kWarned = BANNER + kPrinterWillFail + kSurname + kCrlf + kCrlf;

// 100 results remembered: a table of 102 lines, more than a one-page pipe holds.
std::string hundred_in() {
  std::string input = FIO + "\r\n0.01\r\n10\r\ny\r\n";
  for (int i = 2; i <= 100; ++i) input += "y\r\ny\r\n10\r\ny\r\n";
  return input + "n\r\n";
}

// A FIFO in a directory of its own, removed at the end.
struct Fifo {
  std::string dir;
  std::string path;
  Fifo() {
    char name[] = "/tmp/erlang-lines-fifo-XXXXXX";
    if (::mkdtemp(name) != nullptr) dir = name;
    path = dir + "/printer";
    if (::mkfifo(path.c_str(), 0600) != 0) ADD_FAILURE() << "no FIFO";
  }
  ~Fifo() {
    ::unlink(path.c_str());
    ::rmdir(dir.c_str());
  }
};

// What a reader of the FIFO gets until the last writer closes it.
std::string read_all(int fd) {
  std::string bytes;
  char chunk[4096];
  for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  return bytes;
}

runner::RunOptions printing_to(const std::string& path) {
  runner::RunOptions options;
  options.printer = path;
  return options;
}

// Nobody reads the FIFO: the open does not wait for a reader, the printer counts as not ready.
TEST(printer_target_test, AFifoWithoutAReaderIsAPrinterThatIsNotReady) {
  Fifo fifo;
  const runner::Result run = runner::run(ERLANG_LINES, kOneIn, printing_to(fifo.path));
  EXPECT_EQ(run.output, kWarned + kLoss + kLoad + count_line(18) + kRemember + kAgain +
                            kPrinterFailed + kOneTable);
  EXPECT_EQ(run.exitcode, 0);
}

// With a reader the FIFO takes the table, line by line as ever, and it is never emptied first.
TEST(printer_target_test, AFifoWithAReaderGetsTheTable) {
  Fifo fifo;
  // The reader is there before the program starts; a writer of the test's own keeps the FIFO
  // from reading as ended until the program has finished.
  const int reader = ::open(fifo.path.c_str(), O_RDONLY | O_NONBLOCK);
  const int keeper = ::open(fifo.path.c_str(), O_WRONLY);
  ASSERT_GE(reader, 0);
  ASSERT_GE(keeper, 0);
  ASSERT_EQ(::fcntl(reader, F_SETFL, O_RDONLY), 0);
  std::string printed;
  std::thread pump([&] { printed = read_all(reader); });
  const runner::Result run = runner::run(ERLANG_LINES, kOneIn, printing_to(fifo.path));
  ::close(keeper);
  pump.join();
  ::close(reader);
  EXPECT_EQ(run.output, kOneDialogue);
  EXPECT_EQ(run.exitcode, 0);
  EXPECT_EQ(printed, kOneTable);
}

// A printout that makes no progress, on a FIFO whose reader stopped reading or on a device
// whose output is suspended, is ended by the break key with 255; nothing more is printed.
TEST(printer_target_test, TheBreakKeyEndsAPrintoutThatMakesNoProgress) {
  {
    Fifo fifo;
    const int reader = ::open(fifo.path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GE(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);  // one page, less than the table
    runner::Running run(ERLANG_LINES, hundred_in(), printing_to(fifo.path));
    ASSERT_TRUE(run.await_output(kAgain));
    ASSERT_TRUE(run.await_blocked());
    ::kill(run.pid(), SIGINT);
    const runner::Result ended = run.finish();
    EXPECT_EQ(ended.exitcode, 255) << "a FIFO nobody reads";
    const std::string printed = read_all(reader);
    EXPECT_EQ(printed.rfind(surname_line(FIO), 0), 0u) << printed;  // the table up to the stop
    ::close(reader);
  }
  {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(::tcflow(slave, TCOOFF), 0);  // as after Ctrl-S: the device takes nothing
    runner::Running run(ERLANG_LINES, kOneIn, printing_to(::ttyname(slave)));
    ASSERT_TRUE(run.await_output(kAgain));
    ASSERT_TRUE(run.await_blocked());
    ::kill(run.pid(), SIGINT);
    const runner::Result ended = run.finish();
    EXPECT_EQ(ended.exitcode, 255) << "a device that is not ready";
    EXPECT_EQ(ended.output, kOneDialogue);
    ::close(slave);
    ::close(master);
  }
}

// An existing printer file keeps what it holds until a table is printed, which then replaces it.
TEST(printer_target_test, AnExistingPrinterFileIsEmptiedOnlyByATable) {
  const std::string kOld = std::string(1000, 'x') + "\r\n";  // longer than the table
  const struct {
    const char* name;
    std::string input;
    std::string printer;
  } cases[] = {
      {"nothing remembered", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n", kOld},
      {"the input ends at the surname", "", kOld},
      {"one result", kOneIn, kOneTable},
  };
  for (const auto& c : cases) {
    const std::string path = runner::temp_file_path();
    {
      const int fd = ::open(path.c_str(), O_WRONLY);
      ASSERT_EQ(::write(fd, kOld.data(), kOld.size()), static_cast<ssize_t>(kOld.size()));
      ::close(fd);
    }
    const runner::Result run = runner::run(ERLANG_LINES, c.input, printing_to(path));
    EXPECT_EQ(run.exitcode, 0) << c.name;
    EXPECT_EQ(runner::read_file(path), c.printer) << c.name;
    ::unlink(path.c_str());
  }
  // Ended by the break key while it waits for a reply.
  const std::string path = runner::temp_file_path();
  {
    const int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_EQ(::write(fd, kOld.data(), kOld.size()), static_cast<ssize_t>(kOld.size()));
    ::close(fd);
  }
  runner::RunOptions waiting = printing_to(path);
  waiting.keep_input_open = true;
  runner::Running run(ERLANG_LINES, FIO + "\r\n0.01\r\n10\r\ny\r\n", waiting);
  ASSERT_TRUE(run.await_output(kAgain));
  ::kill(run.pid(), SIGINT);
  EXPECT_EQ(run.finish().exitcode, 255);
  EXPECT_EQ(runner::read_file(path), kOld) << "ended by the break key";
  ::unlink(path.c_str());
}

// A file-size limit makes the printout fail with a code instead of killing the program: the
// table goes to the console, and the run ends with 0.
TEST(printer_target_test, AFileThatMayNotGrowIsAFailingPrinter) {
  runner::RunOptions limited;
  limited.file_size_limit = 100;  // the surname line and part of the heading
  const std::string path = runner::temp_file_path();
  limited.printer = path;
  const runner::Result run = runner::run(ERLANG_LINES, kOneIn, limited);
  EXPECT_EQ(run.output, kOneDialogue + kPrinterFailed + kOneTable);
  EXPECT_EQ(run.exitcode, 0);
  EXPECT_EQ(runner::read_file(path), kOneTable.substr(0, 100));
  ::unlink(path.c_str());
}

}  // namespace
