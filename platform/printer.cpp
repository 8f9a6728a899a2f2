// The printer "LPT1": the target named by ERLANG_LINES_PRINTER, or else the system print spooler.
//
// A named target is opened without waiting: a FIFO that nobody reads is a printer that is not
// ready, and a device is not waited for either; then it is written with blocking writes as any
// other handle. A regular file is emptied only when the first byte of a table reaches it, so that
// a run that prints nothing leaves an earlier table in place.
//
// The spooler is the lp command found on PATH, started without a shell as "lp -s" (no request id
// printed; lp itself takes the queue from LPDEST or PRINTER). Its handle is a descriptor reserved
// on /dev/null at the open, so that the number holds from then on. The first byte written starts
// the job: lp reads a pipe whose write end takes the reserved number, with /dev/null for its own
// output, a memory file for its messages and no other descriptor of ours. The job receives UTF-8,
// which the spooler's text filters expect. finish_printer ends the job's input and waits for lp;
// a run that prints nothing sends no job. What lp said is kept only when the job failed, and
// shown only where a caller asks for printer_failure: the dialogue never does. A run that ends
// while a job is under way terminates lp before its input ends: the spooler then never gets the end
// of the document, drops the job and prints nothing of it.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/codes.h"
#include "platform/internal.h"

namespace platform {

namespace internal {

namespace {

// The spooler as the printer, from its open on.
struct Spooler {
  int handle = -1;      // the reserved descriptor; -1 when the spooler is not the printer
  std::string program;  // lp's absolute path
  bool failed = false;  // lp could not be started
  int messages = -1;    // lp's messages of the job under way
};
Spooler spool;
// What the last open and its job came to, for the words of a failure.
struct LastJob {
  std::string target;      // the named target; empty for the spooler
  bool no_lp = false;      // the spooler's open found no lp on PATH
  int start_error = 0;     // why lp could not be started
  bool lp_failed = false;  // lp's job failed
  int status = -1;         // lp's wait status then, -1 when it could not be waited for
  std::string said;        // the first line of lp's messages then
};
LastJob last_job;
// lp of the job under way, or -1; read by the handler of a signal that ends the process, and
// changed only while those signals are held back.
volatile std::sig_atomic_t job_pid = -1;

// How long a terminated lp is given to end before it is killed.
constexpr int kCancelSteps = 300;  // of 10 ms
constexpr timespec kCancelStep{0, 10'000'000};

// Holds back, or lets through again, the signals whose handlers read job_pid. Returns 0 or the
// error.
int hold_ending_signals(bool hold, sigset_t& saved) {
  if (!hold) return pthread_sigmask(SIG_SETMASK, &saved, nullptr);
  sigset_t ending;
  sigemptyset(&ending);
  sigaddset(&ending, SIGTERM);
  sigaddset(&ending, SIGHUP);
  return pthread_sigmask(SIG_BLOCK, &ending, &saved);
}

// A new descriptor on /dev/null for writing, or -1 with errno.
int open_null() {
  int fd;
  do {
    fd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Waits for lp to end, acting on the break key meanwhile; its wait status, or -1 when it could not
// be waited for. job_pid is cleared with the wait.
int wait_lp(pid_t pid) {
  // The wait itself leaves lp to be reaped, so that the signals that read job_pid are held back
  // only for a moment. A process descriptor lets it run inside ppoll, where the break key can end
  // it; without one, the key ends it through EINTR.
  const int watch = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (watch >= 0) {
    await_ready(watch, POLLIN);
    ::close(watch);
  } else {
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
      after_interrupt();
    }
  }
  sigset_t saved;
  const bool held = hold_ending_signals(true, saved) == 0;
  int status = 0;
  pid_t ended;
  do {
    ended = ::waitpid(pid, &status, 0);
  } while (ended < 0 && errno == EINTR);
  if (job_pid == pid) job_pid = -1;
  if (held) hold_ending_signals(false, saved);
  return ended == pid ? status : -1;
}

// Closes the descriptor of lp's messages, keeping their first line when status is a failure.
void end_messages(int status) {
  if (status != 0) {
    last_job.lp_failed = true;
    last_job.status = status;
    last_job.said = first_message_line(spool.messages);
  }
  if (spool.messages >= 0) ::close(spool.messages);
  spool.messages = -1;
}

// Moves descriptor fd onto the number target (closing what was there) and closes fd. Returns 0
// or the error.
int move_onto(int fd, int target) {
  int moved;
  do {
    moved = ::dup3(fd, target, O_CLOEXEC);
  } while (moved < 0 && errno == EINTR);
  const int error = moved < 0 ? errno : 0;
  ::close(fd);
  return error;
}

// Puts the reserved number back on /dev/null, which closes our end of the job's pipe.
void end_job_input() {
  if (spool.handle < 0) return;  // the handle was closed, and the pipe with it
  const int fd = open_null();
  if (fd < 0 || move_onto(fd, spool.handle) != 0) {
    ::close(spool.handle);
    spool.handle = -1;
  }
}

// Starts lp on a new pipe whose write end takes the reserved number. Returns 0, or the code of
// the failure (152 when lp could not be started).
std::uint16_t start_job() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return map_error(errno, false, true);
  // A signal that ends the process between the start and the record would miss lp.
  sigset_t saved;
  const int holderror = hold_ending_signals(true, saved);
  pid_t pid = -1;
  spool.messages = open_lp_messages();
  const int error =
      holderror != 0 ? holderror : spawn_lp(spool.program, ends[0], spool.messages, pid);
  if (error == 0) job_pid = pid;
  if (holderror == 0) hold_ending_signals(false, saved);
  ::close(ends[0]);
  if (error != 0) {
    ::close(ends[1]);
    end_messages(0);
    spool.failed = true;
    last_job.start_error = error;
    return platform::kNotReady;
  }
  const int moveerror = move_onto(ends[1], spool.handle);
  if (moveerror != 0) {
    wait_lp(pid);  // its input is closed already: it ends without a job
    end_messages(0);
    spool.failed = true;
    return map_error(moveerror, false, true);
  }
  return 0;
}

// Finishes a job under way: 0 when there was none or lp took it, 152 when lp could not be
// started, 160 when lp failed.
std::uint16_t finish_job() {
  if (spool.failed) {
    spool.failed = false;
    return platform::kNotReady;
  }
  const pid_t job = job_pid;
  if (job < 0) return 0;
  end_job_input();
  const int status = wait_lp(job);
  end_messages(status);
  return status == 0 ? 0 : platform::kWriteFault;
}

// Opens the target named by ERLANG_LINES_PRINTER for writing, creating a missing file, never
// running it and never waiting for it: O_NONBLOCK makes a FIFO without a reader fail at once
// (ENXIO, not ready), and it is cleared again for the writes.
std::uint16_t open_file_target(const char* target, Handle& handle) {
  int fd;
  for (;;) {
    after_interrupt();
    fd = ::open(target, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EINTR) break;
  }
  if (fd < 0) return map_error(errno, false, false);
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
    const int error = errno;
    ::close(fd);
    return map_error(error, false, false);
  }
  const std::uint16_t code = to_handle(fd, handle);
  if (code == 0) decide(handle, true);
  return code;
}

// Reserves the spooler's handle on /dev/null; 152 when there is no lp on PATH.
std::uint16_t open_spooler(Handle& handle) {
  std::string program = find_lp();
  if (program.empty()) {
    last_job.no_lp = true;
    return platform::kNotReady;
  }
  const int fd = open_null();
  if (fd < 0) return map_error(errno, false, false);
  const std::uint16_t code = to_handle(fd, handle);
  if (code != 0) return code;
  decide(handle, true);
  spool.handle = handle;  // the number the descriptor has now, moved off a closed standard one
  spool.program = std::move(program);
  return 0;
}

}  // namespace

bool is_printer_name(const char* name) {
  return ::strcasecmp(name, "LPT1") == 0;
}

// A new open first finishes a job of an earlier open, whose handle then writes to /dev/null.
std::uint16_t open_printer_target(Handle& handle) {
  finish_job();
  end_messages(0);  // of a job that was cancelled
  spool = Spooler{};
  last_job = LastJob{};
  const char* target = std::getenv("ERLANG_LINES_PRINTER");
  if (target == nullptr || target[0] == '\0') return open_spooler(handle);
  last_job.target = target;
  return open_file_target(target, handle);
}

bool is_spooler(Handle handle) {
  return spool.handle >= 0 && spool.handle == handle;
}

std::uint16_t start_print_job() {
  if (spool.failed) return platform::kNotReady;
  if (job_pid >= 0) return 0;
  return start_job();
}

void release_spooler(Handle handle) {
  if (is_spooler(handle)) spool.handle = -1;
}

}  // namespace internal

std::uint16_t finish_printer() {
  return internal::finish_job();
}

std::string printer_failure(std::uint16_t code) {
  const internal::LastJob& o = internal::last_job;
  if (o.lp_failed) return internal::lp_ended(o.status) + (o.said.empty() ? "" : ": " + o.said);
  if (o.start_error != 0) {
    return "lp could not be started: " + std::string(std::strerror(o.start_error));
  }
  if (o.no_lp) return "no lp command on PATH";
  return (o.target.empty() ? std::string("the spooler") : o.target) + ": " +
         platform::code_words(code);
}

// Only async-signal-safe calls: a signal that ends the process runs this in its handler.
void cancel_printer() {
  const pid_t job = internal::job_pid;
  if (job < 0) return;
  ::kill(job, SIGTERM);
  for (int step = 0;; ++step) {
    const pid_t ended = ::waitpid(job, nullptr, WNOHANG);
    if (ended == job || (ended < 0 && errno != EINTR)) break;
    if (step == internal::kCancelSteps) {
      ::kill(job, SIGKILL);
      ::waitpid(job, nullptr, 0);
      break;
    }
    ::nanosleep(&internal::kCancelStep, nullptr);
  }
  internal::job_pid = -1;
}

}  // namespace platform
