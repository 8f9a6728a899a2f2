// The break key: SIGINT only records the key; the requests that may block act on it. Each such
// wait runs with SIGINT let through only inside ppoll, so that a key pressed just before a
// blocking request cannot slip past it.
#include <poll.h>
#include <signal.h>

#include <cerrno>
#include <csignal>

#include "platform/internal.h"

namespace platform {

namespace {

volatile std::sig_atomic_t break_seen = 0;
void (*on_break)() = nullptr;
bool armed = false;
bool taken = false;

extern "C" void record_break(int) {
  break_seen = 1;
}

// Hands the key over once: from here on the termination sequence owns the process.
void take_break() {
  armed = false;
  break_seen = 0;
  taken = true;
  on_break();
}

}  // namespace

// From now on SIGINT records the key, and every wait hands it to onbreak.
int install_break(void (*onbreak)()) {
  on_break = onbreak;
  break_seen = 0;
  struct sigaction action {};
  action.sa_handler = record_break;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked request must come back with EINTR
  if (sigaction(SIGINT, &action, nullptr) != 0) return errno;
  armed = true;
  return 0;
}

// The key is still recorded but no longer acted on.
void disarm_break() {
  armed = false;
}

namespace internal {

void await_ready(int fd, short events) {
  if (!armed) return;
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  // Without the mask there is no wait here: the request itself waits, and a key that interrupts
  // it is still acted on after its EINTR.
  if (pthread_sigmask(SIG_BLOCK, &interrupt, &previous) != 0) return after_interrupt();
  sigset_t waiting = previous;
  sigdelset(&waiting, SIGINT);
  struct pollfd watch {
    fd, events, 0
  };
  while (break_seen == 0 && ppoll(&watch, 1, nullptr, &waiting) < 0 && errno == EINTR) {
  }
  // Putting back the mask that the block above returned fails only for an unknown "how". Were
  // it to fail, SIGINT would stay blocked outside these waits, which let it through themselves.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (break_seen != 0) take_break();
}

void after_interrupt() {
  if (armed && break_seen != 0) take_break();
}

bool break_taken() {
  return taken;
}

}  // namespace internal

}  // namespace platform
