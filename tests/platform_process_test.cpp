// The life of the process as the platform sees it: the break key at every wait, the report's
// direct output and the end of the process. Each case runs in a child of its own, since it takes
// over SIGINT and the standard handles.
#include <sched.h>

#include <csignal>

#include "charset/cp866.h"
#include "stream_fixture.h"

namespace {

constexpr int kBroken = 77;

void on_break() {
  ::_exit(kBroken);
}

// A console read request on handle 0; returns the bytes delivered as the exit code.
int console_read() {
  std::uint8_t buffer[128];
  std::uint16_t got = 0;
  if (platform::read_handle(0, buffer, sizeof buffer, got) != 0) return 100;
  return got;
}

TEST(break_key, ABreakSeenBeforeAConsoleRequestEndsIt) {
  EXPECT_EQ(run_child([] {
              Pipe keys;
              keys.put("1\n");
              ::dup2(keys.in, 0);
              platform::install_break(on_break);
              std::raise(SIGINT);
              return console_read();
            }),
            kBroken);
  EXPECT_EQ(run_child([] {
              Pipe screen;
              ::dup2(screen.out, 1);
              platform::install_break(on_break);
              std::raise(SIGINT);
              std::uint16_t written = 0;
              platform::write_handle(1, reinterpret_cast<const std::uint8_t*>("x"), 1, written);
              return 0;
            }),
            kBroken);
}

TEST(break_key, ABreakEndsAConsoleReadThatWaits) {
  Pipe ready;
  const pid_t child = ::fork();
  if (child == 0) {
    Pipe keys;  // nothing is ever typed
    ::dup2(keys.in, 0);
    platform::install_break(on_break);
    ready.put("r");
    ::_exit(console_read());
  }
  char r = 0;
  ASSERT_EQ(::read(ready.in, &r, 1), 1);
  ::usleep(50000);  // most likely inside the wait by now; either way the break must end it
  ::kill(child, SIGINT);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), kBroken);
}

extern "C" void ignore_signal(int) {}

TEST(break_key, AnInterruptionWithoutABreakIsRetried) {
  Pipe ready;
  Pipe keys;
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(keys.in, 0);
    struct sigaction action {};
    action.sa_handler = ignore_signal;  // no SA_RESTART: the wait sees EINTR
    ::sigaction(SIGUSR1, &action, nullptr);
    platform::install_break(on_break);
    ready.put("r");
    ::_exit(console_read());
  }
  char r = 0;
  ASSERT_EQ(::read(ready.in, &r, 1), 1);
  ::usleep(50000);
  ::kill(child, SIGUSR1);
  ::usleep(50000);
  keys.put("abc\n");
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 5);  // "abc\r\n"
}

TEST(break_key, AnyHandleButOnlyWhileArmed) {
  EXPECT_EQ(run_child([] {
              Pipe keys;
              keys.put("1\n");
              ::dup2(keys.in, 0);
              platform::install_break(on_break);
              platform::disarm_break();
              std::raise(SIGINT);  // recorded, not acted on
              return console_read();
            }),
            3);
  EXPECT_EQ(run_child([] {
              Pipe other;
              other.put("12");
              platform::install_break(on_break);
              std::raise(SIGINT);
              std::uint8_t buffer[8];
              std::uint16_t got = 0;
              platform::read_handle(static_cast<platform::Handle>(other.in), buffer, 8, got);
              return static_cast<int>(got);
            }),
            kBroken);  // a printer or a file may block as the console does
}

// Started with its standard handles closed, the process must not let a named open take their
// numbers: the console's text would land in the printer, or the printer read as the console.
TEST(handles, OpensNeverTakeTheNumbersOfClosedStandardHandles) {
  TempFile target;
  EXPECT_EQ(
      run_child([&] {
        ::setenv("ERLANG_LINES_PRINTER", target.path.c_str(), 1);
        ::close(0);
        ::close(1);
        platform::reset_console();
        platform::Handle printer = 0;
        platform::Handle file = 0;
        if (platform::create_file("LPT1", printer) != 0) return 10;
        if (platform::open_read(target.path.c_str(), file) != 0) return 11;
        if (printer <= 2 || file <= 2 || printer == file) return 12;
        std::uint16_t written = 0;
        // The console output is closed: its writes fail and reach no file.
        if (platform::write_handle(1, reinterpret_cast<const std::uint8_t*>("x"), 1, written) == 0)
          return 13;
        return int{platform::write_handle(printer, reinterpret_cast<const std::uint8_t*>("row"), 3,
                                          written)};
      }),
      0);
  EXPECT_EQ(target.content(), "row");
}

TEST(process_end, DirectOutputIsRawEvenAtAUtf8Terminal) {
  Pty terminal;
  static constexpr auto report866 = u8"Runtime error 200 at 0000:0ABC.\r\n"_cp866;
  const std::string_view report = report866.view();
  EXPECT_EQ(run_child([&] {
              ::setenv("LC_ALL", "C.UTF-8", 1);
              ::dup2(terminal.slave, 1);
              platform::reset_console();
              const std::uint8_t cyrillic = 0x80;  // would be two bytes if transcoded
              platform::direct_output(&cyrillic, 1);
              platform::direct_output(reinterpret_cast<const std::uint8_t*>(report.data()),
                                      static_cast<std::uint16_t>(report.size()));
              platform::end_process(205);
              return 0;
            }),
            205);
  EXPECT_EQ(terminal.screen(1 + report.size()), std::string(1, '\x80').append(report));
}

}  // namespace

// The CPUs the calculations take by default: those of the affinity mask, not of the machine.
TEST(cpus, TheAffinityMaskDecides) {
  cpu_set_t all;
  ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
  EXPECT_EQ(platform::usable_cpus(), static_cast<unsigned>(CPU_COUNT(&all)));
  int first = 0;
  while (!CPU_ISSET(first, &all)) ++first;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(first, &one);
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const unsigned pinned = platform::usable_cpus();
  sched_setaffinity(0, sizeof all, &all);
  EXPECT_EQ(pinned, 1u);
}
