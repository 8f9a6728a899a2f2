// The signals that the process inherits and those that end it from outside. A parent may leave
// any of them ignored or caught; start-up puts each into the state the program relies on.
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <initializer_list>

#include "platform/internal.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Sets sig's reaction; 0 or the system's error.
int set_reaction(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // While one termination signal cancels the job, the others wait.
  sigaddset(&action.sa_mask, SIGTERM);
  sigaddset(&action.sa_mask, SIGHUP);
  sigaddset(&action.sa_mask, SIGINT);
  action.sa_flags = 0;
  return sigaction(sig, &action, nullptr) == 0 ? 0 : errno;
}

// 0: a stop ends the process at once; kHolding: a stop waits; above 0: the stop that waits.
constexpr int kHolding = -1;
std::atomic<int> stop_state{0};
static_assert(std::atomic<int>::is_always_lock_free, "the stop's state is set in its handler");

// The print job under way is cancelled, then sig ends the process as it would have without the
// handler. Only async-signal-safe calls.
void end_by(int sig) {
  cancel_printer();
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, sig);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(sig);
}

// SIGTERM or SIGHUP: held while lines are written, else the end of the process.
extern "C" void end_by_signal(int sig) {
  int expected = kHolding;
  if (stop_state.compare_exchange_strong(expected, sig)) return;
  end_by(sig);
}

}  // namespace

namespace internal {

int ignore_write_signals() {
  static const int error = [] {
    const int pipe = set_reaction(SIGPIPE, SIG_IGN);
    const int size = set_reaction(SIGXFSZ, SIG_IGN);
    return pipe != 0 ? pipe : size;
  }();
  return error;
}

int take_over_stops() {
  static const int error = [] {
    for (const int sig : {SIGTERM, SIGHUP}) {
      // A signal that the parent has the process ignore (nohup) stays ignored.
      struct sigaction inherited {};
      if (sigaction(sig, nullptr, &inherited) != 0) return errno;
      if (inherited.sa_handler == SIG_IGN) continue;
      if (const int failed = set_reaction(sig, end_by_signal); failed != 0) return failed;
    }
    return 0;
  }();
  return error;
}

void hold_stops() {
  int expected = 0;
  stop_state.compare_exchange_strong(expected, kHolding);
}

bool stop_waiting() {
  return stop_state.load() > 0;
}

void release_stops() {
  const int waiting = stop_state.exchange(0);
  if (waiting > 0) end_by(waiting);
}

}  // namespace internal

int take_over_signals() {
  int error = internal::ignore_write_signals();
  if (error == 0) error = internal::take_over_stops();
  if (error == 0) error = set_reaction(SIGCHLD, SIG_DFL);
  return error;
}

namespace {

sigset_t stop_signals() {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  return stops;
}

}  // namespace

void block_stop_signals() {
  const sigset_t stops = stop_signals();
  pthread_sigmask(SIG_BLOCK, &stops, nullptr);
}

void wait_for_stop() {
  const sigset_t stops = stop_signals();
  int signal_number = 0;
  sigwait(&stops, &signal_number);
}

void end_at_second_stop(int milliseconds) {
  const sigset_t stops = stop_signals();
  const timespec wait{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1'000'000};
  const int again = sigtimedwait(&stops, nullptr, &wait);
  if (again <= 0) return;
  ::signal(again, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &stops, nullptr);
  ::raise(again);
  std::_Exit(128 + again);
}

}  // namespace platform
