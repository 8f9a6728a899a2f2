// Real descriptors for the platform and stream tests: pipes, temporary files, a pseudo-terminal,
// the console input on handle 0, child processes, and a clean slate for every test.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "textio/textio.h"

using namespace textio;  // the streams' vocabulary, as the dialogue speaks it

// A test run may start with a standard handle closed (no standard input at all): fill the gap
// with /dev/null, so that no pipe of a test lands on handle 0 and is taken for the console.
inline const bool kStandardHandlesOpen = [] {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) < 0 && ::open("/dev/null", O_RDWR) != fd) return false;
  }
  return true;
}();

// A pipe; either end may be closed early.
struct Pipe {
  int in = -1;   // the read end
  int out = -1;  // the write end
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) in = fds[0], out = fds[1];
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;
  void close_read() { in >= 0 && ::close(in), in = -1; }
  void close_write() { out >= 0 && ::close(out), out = -1; }
  // A name under which the write end opens as a new handle.
  std::string write_path() const { return "/dev/fd/" + std::to_string(out); }
  void put(std::string_view bytes) const {
    if (::write(out, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "pipe write";
    }
  }
  // How many bytes wait in the pipe.
  int waiting() const {
    int n = 0;
    ::ioctl(in, FIONREAD, &n);
    return n;
  }
  // Takes everything that waits in the pipe, without blocking.
  std::string drain() const {
    std::string bytes(static_cast<std::size_t>(waiting()), '\0');
    if (!bytes.empty() && ::read(in, bytes.data(), bytes.size()) < 0) bytes.clear();
    return bytes;
  }
};

// A temporary file, removed at the end.
struct TempFile {
  std::string path = "/tmp/streamtestXXXXXX";
  TempFile() {
    const int fd = ::mkstemp(path.data());
    if (fd >= 0) ::close(fd);
  }
  ~TempFile() { ::unlink(path.c_str()); }
  std::string content() const {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY);
    char chunk[512];
    for (ssize_t n; fd >= 0 && (n = ::read(fd, chunk, sizeof chunk)) > 0;) bytes.append(chunk, n);
    if (fd >= 0) ::close(fd);
    return bytes;
  }
};

// A pseudo-terminal in canonical mode; the test's side (master) sees no echo and exactly the
// bytes written to the terminal (no output processing).
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavepath;
  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return;
    slavepath = ::ptsname(master);
    slave = ::open(slavepath.c_str(), O_RDWR | O_NOCTTY);
    termios settings{};
    ::tcgetattr(slave, &settings);
    settings.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    ::tcsetattr(slave, TCSANOW, &settings);
  }
  ~Pty() {
    if (slave >= 0) ::close(slave);
    if (master >= 0) ::close(master);
  }
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;
  // Types bytes at the keyboard.
  void type(std::string_view bytes) const {
    if (::write(master, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      ADD_FAILURE() << "pty write";
    }
  }
  // What the screen received: waits (at most a few seconds) until count bytes have come.
  std::string screen(std::size_t count) const {
    std::string bytes;
    char chunk[256];
    pollfd watch{master, POLLIN, 0};
    while (bytes.size() < count && ::poll(&watch, 1, 5000) > 0) {
      const ssize_t n = ::read(master, chunk, sizeof chunk);
      if (n <= 0) break;
      bytes.append(chunk, static_cast<std::size_t>(n));
    }
    return bytes;
  }
};

// Sets an environment variable for the life of the guard; nullopt unsets it.
class Environment {
 public:
  Environment(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    platform::reset_console();
  }
  ~Environment() {
    old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_);
    platform::reset_console();
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// Runs body in a child process and returns its exit code, or 1000 + the signal that ended it.
inline int run_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Every test starts with INOUTRES 0, the three streams never assigned, the platform's records
// forgotten, and gets its own handle 0 back at the end.
class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedinput_ = ::dup(0);
    reset();
  }
  void TearDown() override {
    for (TEXT* f : {&INPUT, &OUTPUT, &LST}) {
      if (f->mode == kFmInput || f->mode == kFmOutput) CLOSESTREAM(*f);
    }
    ::dup2(savedinput_, 0);
    ::close(savedinput_);
    reset();
  }
  // Makes the descriptor handle 0 and opens INPUT on it.
  void console_input(int fd) {
    ::dup2(fd, 0);
    platform::reset_console();
    ASSIGNSTREAM(INPUT, "");
    OPENINPUT(INPUT);
  }
  // The console input is the bytes, then the end of input.
  void typed(std::string_view bytes) {
    Pipe keys;
    keys.put(bytes);
    keys.close_write();
    console_input(keys.in);
  }

 private:
  static void reset() {
    set_inoutres(0);
    // A stream cannot be copied: each record is made anew in its place.
    for (TEXT* f : {&INPUT, &OUTPUT, &LST}) {
      std::destroy_at(f);
      std::construct_at(f);
    }
    platform::reset_console();
  }
  int savedinput_ = -1;
};
