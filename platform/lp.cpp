// lp as a process: where it is found, how it is started, and what it says when a job fails.
//
// lp's messages go to a memory file of one page that cannot grow, so that lp never waits on us
// for them and no amount of them costs more; only their first line is kept, and only when the
// job failed. Where no memory file can be made, they go to /dev/null as lp's output does.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"

extern char** environ;

namespace platform::internal {

namespace {

constexpr off_t kMessagesRoom = 4096;
// The most of lp's first line that a message repeats.
constexpr std::size_t kMostSaid = 200;

// Whether path is an executable regular file.
bool is_program(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The file actions and attributes of lp's start: input as its standard input, /dev/null for its
// output, messages (or /dev/null) for its standard error, none of our other descriptors, no
// signal blocked and the default reactions to a broken pipe and an exceeded file size. Returns 0
// or the error of the first call that failed.
int prepare_spawn(int input, int messages, posix_spawn_file_actions_t& actions,
                  posix_spawnattr_t& attributes) {
  int error = posix_spawn_file_actions_adddup2(&actions, input, 0);
  if (error == 0) error = posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (error == 0)
    error = posix_spawn_file_actions_adddup2(&actions, messages >= 0 ? messages : 1, 2);
  if (error == 0) error = posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  sigemptyset(&none);
  if (error == 0) error = posix_spawnattr_setsigdefault(&attributes, &defaults);
  if (error == 0) error = posix_spawnattr_setsigmask(&attributes, &none);
  if (error == 0) {
    error = posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  }
  return error;
}

// Whether byte at in text begins a character of UTF-8 (or is no part of one).
bool begins_character(const std::string& text, std::size_t at) {
  return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

// A line as a message may repeat it: control characters become "?", and a line longer than
// kMostSaid is cut before a whole character and ends in "...".
std::string as_said(std::string line) {
  for (char& c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  if (line.size() <= kMostSaid) return line;
  std::size_t cut = kMostSaid;
  while (cut > 0 && !begins_character(line, cut)) --cut;
  line.resize(cut);
  return line + "...";
}

}  // namespace

// Relative entries are passed over: the current directory is no place to take a program from.
std::string find_lp() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  for (const char* from = path;;) {
    const char* to = std::strchr(from, ':');
    const std::size_t length =
        to != nullptr ? static_cast<std::size_t>(to - from) : std::strlen(from);
    if (length > 0 && from[0] == '/') {
      std::string candidate = std::string(from, length) + "/lp";
      if (is_program(candidate)) return candidate;
    }
    if (to == nullptr) return {};
    from = to + 1;
  }
}

int spawn_lp(const std::string& program, int input, int messages, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  int error = posix_spawn_file_actions_init(&actions);
  if (error != 0) return error;
  posix_spawnattr_t attributes;
  error = posix_spawnattr_init(&attributes);
  if (error == 0) {
    error = prepare_spawn(input, messages, actions, attributes);
    char lp[] = "lp", silent[] = "-s";
    char* argv[] = {lp, silent, nullptr};
    if (error == 0)
      error = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
  }
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Above the standard numbers, which lp's start fills before it takes this one.
int open_lp_messages() {
  int fd = ::memfd_create("lp-messages", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return -1;
  if (fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    fd = moved;
  }
  if (fd >= 0 && (::ftruncate(fd, kMessagesRoom) != 0 ||
                  ::fcntl(fd, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK | F_SEAL_SEAL) != 0)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// lp's writes moved the offset that its standard error shares with fd.
std::string first_message_line(int fd) {
  const off_t written = fd < 0 ? 0 : ::lseek(fd, 0, SEEK_CUR);
  if (written <= 0) return {};
  std::string text(static_cast<std::size_t>(std::min(written, kMessagesRoom)), '\0');
  const ssize_t got = ::pread(fd, text.data(), text.size(), 0);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  std::size_t end = text.find('\n');
  if (end == std::string::npos) end = text.size();
  if (end > 0 && text[end - 1] == '\r') --end;
  text.resize(end);
  return as_said(std::move(text));
}

std::string lp_ended(int status) {
  if (status < 0) return "lp could not be waited for";
  if (WIFSIGNALED(status)) return "lp was ended by signal " + std::to_string(WTERMSIG(status));
  return "lp ended with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace platform::internal
