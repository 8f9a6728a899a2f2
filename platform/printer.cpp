// The printer "LPT1": the target named by ERLANG_LINES_PRINTER, or else the system print spooler.
//
// The spooler is the lp command found on PATH, started without a shell as "lp -s" (no request id
// printed; lp itself takes the queue from LPDEST or PRINTER). Its handle is a descriptor reserved
// on /dev/null at the open, so that the number holds from then on. The first byte written starts
// the job: lp reads a pipe whose write end takes the reserved number, with /dev/null for its own
// output and messages and no other descriptor of ours. The job receives UTF-8, which the
// spooler's text filters expect. FINISHPRINTER ends the job's input and waits for lp; a run that
// prints nothing sends no job.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/internal.h"

extern char** environ;

namespace platform {

namespace internal {

namespace {

// The spooler as the printer, from its open on.
struct SPOOLER {
  int handle = -1;      // the reserved descriptor; -1 when the spooler is not the printer
  std::string program;  // lp's absolute path
  pid_t job = -1;       // lp of the job under way
  bool failed = false;  // lp could not be started
};
SPOOLER SPOOL;

// A new descriptor on /dev/null for writing, or -1 with errno.
int OPENNULL() {
  int fd;
  do {
    fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether path is an executable regular file.
bool ISPROGRAM(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The absolute path of lp in the first directory of PATH that holds it; empty when none does.
// Relative entries are passed over: the current directory is no place to take a program from.
std::string FINDLP() {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return {};
  for (const char* from = path;;) {
    const char* to = std::strchr(from, ':');
    const std::size_t length =
        to != nullptr ? static_cast<std::size_t>(to - from) : std::strlen(from);
    if (length > 0 && from[0] == '/') {
      std::string candidate = std::string(from, length) + "/lp";
      if (ISPROGRAM(candidate)) return candidate;
    }
    if (to == nullptr) return {};
    from = to + 1;
  }
}

// Starts "lp -s" reading input, its output and messages on /dev/null, none of our other
// descriptors inherited and the default reaction to a broken pipe. Returns 0 or the error.
int SPAWNLP(int input, pid_t& pid) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  char lp[] = "lp", silent[] = "-s";
  char* argv[] = {lp, silent, nullptr};
  const int error =
      ::posix_spawn(&pid, SPOOL.program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

// Waits for lp; true when it ended by itself with status 0.
bool WAITLP(pid_t pid) {
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  return ended == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Moves descriptor fd onto the number target (closing what was there) and closes fd. Returns 0
// or the error.
int MOVEONTO(int fd, int target) {
  int moved;
  do {
    moved = ::dup3(fd, target, O_CLOEXEC);
  } while (moved < 0 && errno == EINTR);
  const int error = moved < 0 ? errno : 0;
  ::close(fd);
  return error;
}

// Puts the reserved number back on /dev/null, which closes our end of the job's pipe.
void ENDJOBINPUT() {
  if (SPOOL.handle < 0) return;  // the handle was closed, and the pipe with it
  const int fd = OPENNULL();
  if (fd < 0 || MOVEONTO(fd, SPOOL.handle) != 0) {
    ::close(SPOOL.handle);
    SPOOL.handle = -1;
  }
}

// Starts lp on a new pipe whose write end takes the reserved number. Returns 0, or the code of
// the failure (152 when lp could not be started).
std::uint16_t STARTJOB() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return MAPERROR(errno, false, true);
  pid_t pid = -1;
  const int error = SPAWNLP(ends[0], pid);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    SPOOL.failed = true;
    return 152;
  }
  const int moveerror = MOVEONTO(ends[1], SPOOL.handle);
  if (moveerror != 0) {
    WAITLP(pid);  // its input is closed already: it ends without a job
    SPOOL.failed = true;
    return MAPERROR(moveerror, false, true);
  }
  SPOOL.job = pid;
  return 0;
}

// Finishes a job under way: 0 when there was none or lp took it, 152 when lp could not be
// started, 160 when lp failed.
std::uint16_t FINISHJOB() {
  if (SPOOL.failed) {
    SPOOL.failed = false;
    return 152;
  }
  if (SPOOL.job < 0) return 0;
  ENDJOBINPUT();
  const bool taken = WAITLP(SPOOL.job);
  SPOOL.job = -1;
  return taken ? 0 : 160;
}

// Opens the target named by ERLANG_LINES_PRINTER like a created file, never running it.
std::uint16_t OPENFILETARGET(const char* target, HANDLE& handle) {
  int fd;
  do {
    fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return MAPERROR(errno, false, false);
  const std::uint16_t code = TOHANDLE(fd, handle);
  if (code == 0) DECIDE(handle, true);
  return code;
}

// Reserves the spooler's handle on /dev/null; 152 when there is no lp on PATH.
std::uint16_t OPENSPOOLER(HANDLE& handle) {
  std::string program = FINDLP();
  if (program.empty()) return 152;
  const int fd = OPENNULL();
  if (fd < 0) return MAPERROR(errno, false, false);
  const std::uint16_t code = TOHANDLE(fd, handle);
  if (code != 0) return code;
  DECIDE(handle, true);
  SPOOL.handle = fd;
  SPOOL.program = std::move(program);
  return 0;
}

}  // namespace

bool ISPRINTERNAME(const char* name) {
  return ::strcasecmp(name, "LPT1") == 0;
}

// A new open first finishes a job of an earlier open, whose handle then writes to /dev/null.
std::uint16_t OPENPRINTERTARGET(HANDLE& handle) {
  FINISHJOB();
  SPOOL = SPOOLER{};
  const char* target = std::getenv("ERLANG_LINES_PRINTER");
  if (target == nullptr || target[0] == '\0') return OPENSPOOLER(handle);
  return OPENFILETARGET(target, handle);
}

bool ISSPOOLER(HANDLE handle) {
  return SPOOL.handle >= 0 && SPOOL.handle == handle;
}

std::uint16_t STARTPRINTJOB() {
  if (SPOOL.failed) return 152;
  if (SPOOL.job >= 0) return 0;
  return STARTJOB();
}

void RELEASESPOOLER(HANDLE handle) {
  if (ISSPOOLER(handle)) SPOOL.handle = -1;
}

}  // namespace internal

std::uint16_t FINISHPRINTER() {
  return internal::FINISHJOB();
}

}  // namespace platform
