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

volatile std::sig_atomic_t BREAKSEEN = 0;
void (*ONBREAK)() = nullptr;
bool ARMED = false;
bool taken = false;

extern "C" void RECORDBREAK(int) {
  BREAKSEEN = 1;
}

// Hands the key over once: from here on the termination sequence owns the process.
void TAKEBREAK() {
  ARMED = false;
  BREAKSEEN = 0;
  taken = true;
  ONBREAK();
}

}  // namespace

// From now on SIGINT records the key, and every wait hands it to onbreak.
int INSTALLBREAK(void (*onbreak)()) {
  ONBREAK = onbreak;
  BREAKSEEN = 0;
  struct sigaction action {};
  action.sa_handler = RECORDBREAK;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked request must come back with EINTR
  if (sigaction(SIGINT, &action, nullptr) != 0) return errno;
  ARMED = true;
  return 0;
}

// The key is still recorded but no longer acted on.
void DISARMBREAK() {
  ARMED = false;
}

namespace internal {

void await_ready(int fd, short events) {
  if (!ARMED) return;
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  // Without the mask there is no wait here: the request itself waits, and a key that interrupts
  // it is still acted on after its EINTR.
  if (pthread_sigmask(SIG_BLOCK, &interrupt, &previous) != 0) return AFTERINTERRUPT();
  sigset_t waiting = previous;
  sigdelset(&waiting, SIGINT);
  struct pollfd watch {
    fd, events, 0
  };
  while (BREAKSEEN == 0 && ppoll(&watch, 1, nullptr, &waiting) < 0 && errno == EINTR) {
  }
  // Putting back the mask that the block above returned fails only for an unknown "how". Were
  // it to fail, SIGINT would stay blocked outside these waits, which let it through themselves.
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (BREAKSEEN != 0) TAKEBREAK();
}

void AFTERINTERRUPT() {
  if (ARMED && BREAKSEEN != 0) TAKEBREAK();
}

bool break_taken() {
  return taken;
}

}  // namespace internal

}  // namespace platform
