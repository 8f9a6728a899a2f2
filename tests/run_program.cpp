// Child processes for the end-to-end tests: pipes or a pseudo-terminal, one hang guard each.
#include "tests/run_program.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace runner {

namespace {

using CLOCK = std::chrono::steady_clock;
constexpr auto HANGGUARD = std::chrono::seconds(10);

// Milliseconds left until deadline, at least 0.
int REMAINING(CLOCK::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - CLOCK::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Replaces the child's image with program; only returns to _exit when that fails.
[[noreturn]] void EXEC(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(program.c_str(), argv.data());
  _exit(127);
}

// The exit code of a wait status, or minus the signal that ended the child.
int EXITCODEOF(int status) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1;
}

// Waits for pid until deadline; on the hang guard kills it and fails the test.
int REAP(int pid, CLOCK::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (REMAINING(deadline) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "the program did not end within the hang guard";
      return -1;
    }
    usleep(2000);
  }
  return EXITCODEOF(status);
}

// Feeds input to fdin and collects fdout until the child closes its output or the guard.
std::string PUMP(int fdin, int fdout, std::string_view input, CLOCK::time_point deadline) {
  std::string got;
  std::size_t sent = 0;
  if (input.empty()) close(fdin), fdin = -1;
  while (fdout >= 0) {
    pollfd fds[2] = {{fdout, POLLIN, 0}, {fdin, POLLOUT, 0}};
    const int n = poll(fds, fdin >= 0 ? 2 : 1, REMAINING(deadline));
    if (n == 0) {
      ADD_FAILURE() << "the program's output did not end within the hang guard";
      break;
    }
    if (n < 0 && errno == EINTR) continue;
    if (fds[0].revents != 0) {
      char buffer[4096];
      const ssize_t r = read(fdout, buffer, sizeof buffer);
      if (r <= 0) break;
      got.append(buffer, static_cast<std::size_t>(r));
    }
    if (fdin >= 0 && fds[1].revents != 0) {
      const ssize_t w = write(fdin, input.data() + sent, input.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      if (w < 0 || sent == input.size()) close(fdin), fdin = -1;
    }
  }
  if (fdin >= 0) close(fdin);
  return got;
}

}  // namespace

std::string READFILE(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

std::string TEMPFILE() {
  std::string path = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp");
  path += "/erlang-lines-test-XXXXXX";
  const int fd = mkstemp(path.data());
  if (fd >= 0) close(fd);
  return path;
}

RESULT RUN(const std::string& program, std::string_view input, const OPTIONS& options) {
  signal(SIGPIPE, SIG_IGN);  // a child that ends before reading all input is not a test fault
  const bool printertofile = !options.spooler && !options.printer;
  const std::string printer = options.printer ? *options.printer
                              : printertofile ? TEMPFILE()
                                              : std::string();
  const std::string outfile = options.outputtofile ? TEMPFILE() : std::string();
  const std::string errorfile = TEMPFILE();
  int in[2], out[2], broken[2];
  if (pipe(in) != 0 || pipe(out) != 0 || pipe(broken) != 0) {
    ADD_FAILURE() << "no pipes";
    return {};
  }
  close(broken[0]);  // before the fork: no reader of that pipe exists when the child writes
  const auto deadline = CLOCK::now() + HANGGUARD;
  const int pid = fork();
  if (pid == 0) {
    if (options.inputfrom) {
      const int fd = open(options.inputfrom->c_str(), O_RDONLY);
      dup2(fd, 0);
    } else {
      dup2(in[0], 0);
    }
    if (options.outputtofile || options.output_path) {
      const int fd = open(options.output_path ? options.output_path->c_str() : outfile.c_str(),
                          O_WRONLY | O_TRUNC);
      dup2(fd, 1);
    } else if (options.output_broken) {
      dup2(broken[1], 1);
    } else {
      dup2(out[1], 1);
    }
    const int errorfd = open(errorfile.c_str(), O_WRONLY | O_TRUNC);
    dup2(errorfd, 2);
    close(in[0]), close(in[1]), close(out[0]), close(out[1]), close(broken[1]);
    if (options.output_closed) close(1);
    if (options.spooler) {
      unsetenv("ERLANG_LINES_PRINTER");
    } else {
      setenv("ERLANG_LINES_PRINTER", printer.c_str(), 1);
    }
    for (const auto& [name, value] : options.environment) setenv(name.c_str(), value.c_str(), 1);
    EXEC(program, options.args);
  }
  close(in[0]), close(out[1]), close(broken[1]);
  RESULT result;
  result.output = PUMP(in[1], out[0], input, deadline);
  close(out[0]);
  result.exitcode = REAP(pid, deadline);
  if (options.outputtofile) {
    result.output = READFILE(outfile);
    unlink(outfile.c_str());
  }
  if (printertofile) {
    result.printer = READFILE(printer);
    unlink(printer.c_str());
  }
  result.error = READFILE(errorfile);
  unlink(errorfile.c_str());
  return result;
}

TERMINAL::TERMINAL(const std::string& program, const std::string& printer,
                   const std::vector<std::string>& args) {
  pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
  if (pid_ == 0) {
    unsetenv("LC_CTYPE");
    setenv("LC_ALL", "C.UTF-8", 1);
    setenv("LANG", "C.UTF-8", 1);
    setenv("ERLANG_LINES_PRINTER", printer.c_str(), 1);
    EXEC(program, args);
  }
  if (pid_ < 0) ADD_FAILURE() << "no pseudo-terminal";
}

TERMINAL::~TERMINAL() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

// Appends what the terminal shows next; false at the hang guard or when the child has gone.
bool TERMINAL::READMORE() {
  const auto deadline = CLOCK::now() + HANGGUARD;
  for (;;) {
    pollfd fd = {master_, POLLIN, 0};
    const int n = poll(&fd, 1, REMAINING(deadline));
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

bool TERMINAL::EXPECT(std::string_view text) {
  for (;;) {
    const std::size_t at = seen_.find(text, matched_);
    if (at != std::string::npos) {
      matched_ = at + text.size();
      return true;
    }
    if (!READMORE()) {
      ADD_FAILURE() << "the terminal never showed: " << text;
      return false;
    }
  }
}

void TERMINAL::TYPE(std::string_view bytes) {
  if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "typing at the terminal failed";
  }
}

int TERMINAL::WAIT() {
  while (READMORE()) {
  }
  const int code = REAP(pid_, CLOCK::now() + HANGGUARD);
  pid_ = -1;
  return code;
}

}  // namespace runner
