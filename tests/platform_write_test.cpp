// The platform's one write loop through its seam: a scripted write system call interrupts it,
// takes fewer bytes than asked, fails, or sends a stop. Every write of the platform goes through
// that loop, so the requests, the command line's output and the direct report are each driven
// through the same script.
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <limits>
#include <vector>

#include "platform/codes.h"
#include "platform/test_seam.h"
#include "stream_fixture.h"

namespace {

using platform::internal::WriteOutcome;
using platform::internal::WriteWay;

constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();

// One write system call of a script: a signal sent first (0: none), then a failure with error,
// or at most `most` bytes really written.
struct Step {
  std::size_t most = kAll;
  int error = 0;
  int signal = 0;
};

struct Script {
  std::vector<Step> steps;
  std::size_t next = 0;
  std::vector<std::size_t> asked;  // the count of every call
};
Script script;

// The write system call as the script says; after its last step every write takes all.
ssize_t scripted_write(int fd, const void* bytes, std::size_t count) {
  script.asked.push_back(count);
  const Step step = script.next < script.steps.size() ? script.steps[script.next++] : Step{};
  if (step.signal != 0) std::raise(step.signal);
  if (step.error != 0) {
    errno = step.error;
    return -1;
  }
  return ::write(fd, bytes, std::min(count, step.most));
}

// The script in place for the life of the guard.
class Scripted {
 public:
  explicit Scripted(std::vector<Step> steps) {
    script = Script{};
    script.steps = std::move(steps);
    platform::internal::set_system_write(scripted_write);
  }
  ~Scripted() { platform::internal::set_system_write(nullptr); }
  Scripted(const Scripted&) = delete;
  Scripted& operator=(const Scripted&) = delete;
};

WriteOutcome write_all(int fd, std::string_view bytes, WriteWay way = {}) {
  return platform::internal::write_all(fd, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                       bytes.size(), way);
}

const Step kInterrupted{0, EINTR};

TEST(write_loop, InterruptionsAreMadeAgainShortCountsGoOnAndFailuresKeepTheirCode) {
  const std::string_view text = "0123456789";
  const struct {
    const char* name;
    std::vector<Step> steps;
    WriteWay way;
    std::size_t done;
    int error;
    std::vector<std::size_t> asked;
  } cases[] = {
      {"interrupted, then all", {kInterrupted, kInterrupted}, {}, 10, 0, {10, 10, 10}},
      {"short counts", {{3}, {1}}, {}, 10, 0, {10, 7, 6}},
      {"interrupted between short counts", {{4}, kInterrupted, {2}}, {}, 10, 0, {10, 6, 6, 4}},
      {"a failure after a short count", {{4}, {0, ENOSPC}}, {}, 4, ENOSPC, {10, 6}},
      {"a failure at once", {{0, EIO}}, {}, 0, EIO, {10}},
      {"a write that takes nothing", {{0}}, {}, 0, 0, {10}},
      {"one request keeps its short count", {kInterrupted, {4}}, {.whole = false}, 4, 0, {10, 10}},
      {"the break key's waits change nothing else",
       {{5}, kInterrupted},
       {.break_key = true},
       10,
       0,
       {10, 5, 5}},
  };
  for (const auto& c : cases) {
    Pipe pipe;
    WriteOutcome outcome;
    {
      Scripted scripted(c.steps);
      outcome = write_all(pipe.out, text, c.way);
    }
    EXPECT_EQ(outcome.done, c.done) << c.name;
    EXPECT_EQ(outcome.error, c.error) << c.name;
    EXPECT_EQ(script.asked, c.asked) << c.name;
    EXPECT_EQ(pipe.drain(), text.substr(0, c.done)) << c.name;
  }
}

// The requests of the streams: all the bytes on a device, one request on a file, and the error
// of the failing write as the stream code of its handle.
class write_requests : public StreamTest {};

TEST_F(write_requests, EachKeepsItsWayThroughTheLoop) {
  Pipe pipe;
  TempFile file;
  platform::Handle device = 0;
  platform::Handle disk = 0;
  ASSERT_EQ(platform::create_file(pipe.write_path().c_str(), device), 0);
  ASSERT_EQ(platform::create_file(file.path.c_str(), disk), 0);
  const auto request = [](platform::Handle handle, std::vector<Step> steps,
                          std::uint16_t& written) {
    Scripted scripted(std::move(steps));
    return platform::write_handle(handle, reinterpret_cast<const std::uint8_t*>("0123456789"), 10,
                                  written);
  };
  std::uint16_t written = 0;
  EXPECT_EQ(request(device, {kInterrupted, {3}, {3}}, written), 0);
  EXPECT_EQ(written, 10);
  EXPECT_EQ(pipe.drain(), "0123456789");
  EXPECT_EQ(request(disk, {kInterrupted, {4}}, written), 0);
  EXPECT_EQ(written, 4) << "a short count on a file is for the stream to see";
  EXPECT_EQ(request(device, {{0, ENOSPC}}, written), platform::kOutOfPaper);
  EXPECT_EQ(request(disk, {{0, ENOSPC}}, written), platform::kDiskFull);
  EXPECT_EQ(request(device, {{2}, {0, EIO}}, written), platform::kWriteFault);
  EXPECT_EQ(written, 2);
  platform::close_handle(device);
  platform::close_handle(disk);
  EXPECT_EQ(file.content(), "0123");
}

// Runs body in a child whose standard output is a fresh pipe, with the script in place; the
// child's exit code (or 1000 + its signal) and what reached the pipe.
std::pair<int, std::string> on_standard_output(std::vector<Step> steps,
                                               const std::function<int()>& body) {
  Pipe pipe;
  const int code = run_child([&] {
    ::dup2(pipe.out, 1);
    platform::reset_console();
    Scripted scripted(steps);
    return body();
  });
  pipe.close_write();
  std::string bytes;
  char chunk[256];
  for (ssize_t n; (n = ::read(pipe.in, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
  return {code, bytes};
}

constexpr std::string_view kLines = "line one\nline two\nline three\n";

int output_lines() {
  const platform::OutputStatus status = platform::write_output(kLines, false);
  return static_cast<int>(status.result) * 100 + static_cast<int>(status.reason.size());
}

// The command line's output: all of it after interruptions and short counts, a failure with the
// system's words, a reader that has gone told apart; the report written whole.
TEST(write_loop, TheOutputAndTheReportGoOutWhole) {
  const auto written = static_cast<int>(platform::OutputResult::written) * 100;
  const auto failed = static_cast<int>(platform::OutputResult::failed) * 100;
  const auto broken = static_cast<int>(platform::OutputResult::broken_pipe) * 100;
  const struct {
    const char* name;
    std::vector<Step> steps;
    int code;
    std::string output;
  } cases[] = {
      {"interrupted and short",
       {kInterrupted, {3}, kInterrupted, {7}},
       written,
       std::string(kLines)},
      {"a failure", {{5}, {0, EIO}}, failed + 18, "line "},  // "Input/output error"
      {"nothing taken", {{0}}, failed + 23, ""},             // "No space left on device"
      {"the reader has gone", {{0, EPIPE}}, broken, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(on_standard_output(c.steps, output_lines), std::pair(c.code, c.output)) << c.name;
  }
  const auto report = [] {
    platform::direct_output(reinterpret_cast<const std::uint8_t*>(kLines.data()),
                            static_cast<std::uint16_t>(kLines.size()));
    return 0;
  };
  EXPECT_EQ(on_standard_output({kInterrupted, {2}, {2}}, report),
            std::pair(0, std::string(kLines)));
}

// A stop that comes while the output is written ends the process at the next line end, never
// within a line; a second stop ends it at once.
TEST(write_loop, AStopLandsAtALineEnd) {
  const int stopped = 1000 + SIGTERM;
  const struct {
    const char* name;
    std::vector<Step> steps;
    std::string output;
  } cases[] = {
      {"within a line", {{11, 0, SIGTERM}}, "line one\nline two\n"},
      {"at a line end", {{9, 0, SIGTERM}}, "line one\n"},
      {"with all written", {{kAll, 0, SIGTERM}}, std::string(kLines)},
      {"before the first byte", {{0, EINTR, SIGTERM}}, ""},
      {"interrupting a line", {{12}, {0, EINTR, SIGTERM}, {2}}, "line one\nline two\n"},
      {"twice", {{11, 0, SIGTERM}, {2, 0, SIGTERM}}, "line one\nli"},
  };
  for (const auto& c : cases) {
    const auto [code, output] = on_standard_output(c.steps, [] {
      output_lines();
      return 0;  // only if the stop was lost
    });
    EXPECT_EQ(code, stopped) << c.name;
    EXPECT_EQ(output, c.output) << c.name;
  }
}

}  // namespace
