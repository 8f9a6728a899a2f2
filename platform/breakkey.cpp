// The break key: SIGINT only records the key; console requests act on it. The wait for the
// console runs with SIGINT let through only inside ppoll, so that a key pressed just before a
// blocking read cannot slip past it.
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

extern "C" void RECORDBREAK(int) {
  BREAKSEEN = 1;
}

bool WATCHED(HANDLE handle) {
  return ARMED && handle <= 1;
}

// Hands the key over once: from here on the termination sequence owns the process.
void TAKEBREAK() {
  ARMED = false;
  BREAKSEEN = 0;
  ONBREAK();
}

}  // namespace

// From now on SIGINT records the key, and console requests hand it to onbreak.
void INSTALLBREAK(void (*onbreak)()) {
  ONBREAK = onbreak;
  BREAKSEEN = 0;
  struct sigaction action {};
  action.sa_handler = RECORDBREAK;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocked console request must come back with EINTR
  sigaction(SIGINT, &action, nullptr);
  ARMED = true;
}

// The key is still recorded but no longer acted on.
void DISARMBREAK() {
  ARMED = false;
}

namespace internal {

void AWAITCONSOLE(HANDLE handle, short events) {
  if (!WATCHED(handle)) return;
  sigset_t interrupt, previous;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  pthread_sigmask(SIG_BLOCK, &interrupt, &previous);
  sigset_t waiting = previous;
  sigdelset(&waiting, SIGINT);
  struct pollfd watch {
    handle, events, 0
  };
  while (BREAKSEEN == 0 && ppoll(&watch, 1, nullptr, &waiting) < 0 && errno == EINTR) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  if (BREAKSEEN != 0) TAKEBREAK();
}

void AFTERINTERRUPT(HANDLE handle) {
  if (WATCHED(handle) && BREAKSEEN != 0) TAKEBREAK();
}

void IGNOREBROKENPIPE() {
  static const bool ignored = [] {
    std::signal(SIGPIPE, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

}  // namespace internal

}  // namespace platform
