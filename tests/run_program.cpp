// Child processes for the end-to-end tests: pipes or a pseudo-terminal, one hang guard each.
#include "tests/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

namespace runner {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kHangGuard = std::chrono::seconds(60);

// Milliseconds left until deadline, at least 0.
int remaining(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Replaces the child's image with program; only returns to _exit when that fails.
[[noreturn]] void exec(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// The exit code of a wait status, or minus the signal that ended the child.
int exit_code_of(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

// Waits for pid until deadline; on the hang guard kills it and fails the test.
int reap(int pid, Clock::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (remaining(deadline) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end within the hang guard";
      return -1;
    }
    usleep(2000);
  }
  return exit_code_of(status);
}

constexpr std::size_t kAnyCount = static_cast<std::size_t>(-1);

// Feeds input to fdin and collects fdout until the child closes its output or the guard; fdin is
// closed after the last byte, or only at the end when keepopen is set. room tells how many bytes
// of the output may be taken now (none: any number).
std::string pump(int fdin, int fdout, std::string_view input, Clock::time_point deadline,
                 bool keepopen = false,
                 const std::function<void(std::string_view)>& onoutput = nullptr,
                 const std::function<std::size_t()>& room = nullptr) {
  std::string got;
  std::size_t sent = 0;
  int held = -1;  // the input's write end, kept open once everything is sent
  const auto sentall = [&] {
    if (keepopen) {
      held = fdin;
    } else {
      close(fdin);
    }
    fdin = -1;
  };
  if (input.empty()) sentall();
  // The output may end first (a child whose output is a file): the input still goes in whole.
  int reading = fdout;
  while (reading >= 0 || fdin >= 0) {
    // While no output may be taken, the room is looked at again every few milliseconds.
    const std::size_t may = room ? room() : kAnyCount;
    pollfd fds[2] = {{may > 0 ? reading : -1, POLLIN, 0}, {fdin, POLLOUT, 0}};
    const int n = poll(fds, 2, may > 0 ? remaining(deadline) : std::min(remaining(deadline), 5));
    if (n == 0 && may == 0 && remaining(deadline) > 0) continue;
    if (n == 0) {
      ADD_FAILURE() << "the program's output did not end within the hang guard";
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    if (reading >= 0 && fds[0].revents != 0) {
      char buffer[4096];
      const ssize_t r = read(reading, buffer, std::min(sizeof buffer, may));
      if (r <= 0) {
        reading = -1;
        continue;
      }
      got.append(buffer, static_cast<std::size_t>(r));
      if (onoutput) onoutput({buffer, static_cast<std::size_t>(r)});
    }
    if (fdin >= 0 && fds[1].revents != 0) {
      const ssize_t w = write(fdin, input.data() + sent, input.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      if (w < 0 || sent == input.size()) sentall();
    }
  }
  if (fdin >= 0) close(fdin);
  if (held >= 0) close(held);
  return got;
}

// In the child, before the program replaces it: the signals, limits and handles it starts with.
void prepare_child(const RunOptions& options) {
  for (const int sig : options.ignored_signals) signal(sig, SIG_IGN);
  if (options.file_size_limit) {
    const rlimit limit{*options.file_size_limit, *options.file_size_limit};
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  if (options.data_limit) {
    const rlimit limit{*options.data_limit, *options.data_limit};
    setrlimit(RLIMIT_DATA, &limit);
  }
  for (const int fd : options.closed_handles) close(fd);
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string temp_file_path() {
  std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  path += "/erlang-lines-test-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

Result run(const std::string& program, std::string_view input, const RunOptions& options) {
  return Running(program, input, options).finish();
}

Running::Running(const std::string& program, std::string_view input, const RunOptions& options)
    : options_(options) {
  signal(SIGPIPE, SIG_IGN);  // a child that ends before reading all input is not a test fault
  printertofile_ = !options.spooler && !options.printer;
  printer_ = options.printer ? *options.printer : printertofile_ ? temp_file_path() : std::string();
  outfile_ = options.outputtofile ? temp_file_path() : std::string();
  errorfile_ = temp_file_path();
  int in[2], out[2], broken[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(broken) != 0) {
    ADD_FAILURE() << "no pipes";
    return;
  }
  close(broken[0]);  // before the fork: no reader of that pipe exists when the child writes
  const auto deadline = Clock::now() + kHangGuard;
  pid_ = fork();
  if (pid_ == 0) {
    if (options.inputfrom) {
      const int fd = open(options.inputfrom->c_str(), O_RDONLY);
      dup2(fd, 0);
    } else {
      dup2(in[0], 0);
    }
    if (options.outputtofile || options.output_path) {
      const int fd = open(options.output_path ? options.output_path->c_str() : outfile_.c_str(),
                          O_WRONLY | O_TRUNC);
      dup2(fd, 1);
    } else if (options.output_broken) {
      dup2(broken[1], 1);
    } else {
      dup2(out[1], 1);
    }
    const int errorfd = open(errorfile_.c_str(), O_WRONLY | O_TRUNC);
    dup2(errorfd, 2);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(broken[1]);
    if (options.output_closed) close(1);
    if (options.spooler) {
      unsetenv("ERLANG_LINES_PRINTER");
    } else {
      setenv("ERLANG_LINES_PRINTER", printer_.c_str(), 1);
    }
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    prepare_child(options);
    exec(program, options.args);
  }
  close(in[0]), close(out[1]), close(broken[1]);
  pump_ = std::thread([this, fdin = in[1], fdout = out[0], bytes = std::string(input), deadline] {
    const auto more = [this](std::string_view bytes) {
      const std::lock_guard<std::mutex> hold(lock_);
      output_.append(bytes);
    };
    const auto room = [this]() -> std::size_t {
      if (!options_.output_stalls_after || resumed_) return kAnyCount;
      const std::lock_guard<std::mutex> hold(lock_);
      const std::size_t stall = *options_.output_stalls_after;
      return output_.size() < stall ? stall - output_.size() : 0;
    };
    pump(fdin, fdout, bytes, deadline, options_.keep_input_open, more, room);
    close(fdout);
  });
}

bool Running::await_output(std::string_view text) {
  const auto deadline = Clock::now() + kHangGuard;
  for (;;) {
    {
      const std::lock_guard<std::mutex> hold(lock_);
      if (output_.find(text) != std::string::npos) return true;
    }
    if (remaining(deadline) == 0) {
      ADD_FAILURE() << "the program never wrote: " << text;
      return false;
    }
    usleep(5000);
  }
}

bool Running::await_blocked() {
  const auto deadline = Clock::now() + kHangGuard;
  const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  for (;;) {
    // The state follows the name in parentheses, which may itself hold blanks.
    const std::string stat = read_file(path);
    const std::size_t paren = stat.rfind(')');
    if (paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'S') {
      return true;
    }
    if (remaining(deadline) == 0) {
      ADD_FAILURE() << "the program never waited";
      return false;
    }
    usleep(5000);
  }
}

bool Running::await_full_output() {
  const auto deadline = Clock::now() + kHangGuard;
  const std::string path = "/proc/" + std::to_string(pid_) + "/wchan";
  // The kernel names the wait pipe_write, or anon_pipe_write in later versions.
  while (read_file(path).find("pipe_write") == std::string::npos) {
    if (remaining(deadline) == 0) {
      ADD_FAILURE() << "the program never waited on its output";
      return false;
    }
    usleep(2000);
  }
  return true;
}

void Running::resume_output() {
  resumed_ = true;
}

Running::~Running() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (pump_.joinable()) pump_.join();
}

Result Running::finish() {
  Result result;
  if (pump_.joinable()) pump_.join();
  if (pid_ < 0) return result;
  result.output = output_;  // the pump has ended: nothing else touches it
  result.exitcode = reap(pid_, Clock::now() + kHangGuard);
  pid_ = -1;
  if (options_.outputtofile) {
    result.output = read_file(outfile_);
    unlink(outfile_.c_str());
  }
  if (printertofile_) {
    result.printer = read_file(printer_);
    unlink(printer_.c_str());
  }
  result.error = read_file(errorfile_);
  unlink(errorfile_.c_str());
  return result;
}

Terminal::Terminal(const std::string& program, const std::string& printer,
                   const EnvironmentChanges& changes, const std::vector<std::string>& args) {
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    unsetenv("LC_CTYPE");
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ERLANG_LINES_PRINTER", printer.c_str(), 1);
    for (const auto& [name, value] : changes) {
      value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    exec(program, args);
  }
  if (pid_ < 0) ADD_FAILURE() << "no pseudo-terminal";
}

Terminal::~Terminal() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Appends what the terminal shows next; false at the hang guard or when the child has gone.
bool Terminal::read_more() {
  const auto deadline = Clock::now() + kHangGuard;
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    const int n = poll(&fd, 1, remaining(deadline));
    if (n == 0) return false;
    if (n < 0 && errno == EINTR) continue;
    char buffer[4096];
    const ssize_t r = read(master_, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;  // EIO: the child closed the terminal
    seen_.append(buffer, static_cast<std::size_t>(r));
    return true;
  }
}

bool Terminal::expect(std::string_view text) {
  for (;;) {
    const std::size_t at = seen_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return true;
    }
    if (!read_more()) {
      ADD_FAILURE() << "the terminal never showed: " << text;
      return false;
    }
  }
}

void Terminal::type(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "typing at the terminal failed";
  }
}

int Terminal::wait() {
  while (read_more()) {
  }
  const int code = reap(pid_, Clock::now() + kHangGuard);
  pid_ = -1;
  return code;
}

std::vector<FailingOutput> failing_outputs() {
  RunOptions full, closed, broken;
  full.output_path = "/dev/full";
  closed.output_closed = true;
  broken.output_broken = true;
  return {
      {full, 3, "erlang-lines: cannot write the output: No space left on device\n"},
      {closed, 3, "erlang-lines: cannot write the output: Bad file descriptor\n"},
      {broken, -SIGPIPE, ""},  // ended by the signal, as filters end, without a word
  };
}

}  // namespace runner
