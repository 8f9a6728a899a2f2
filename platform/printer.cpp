// The printer "LPT1". For now its only form is a target named by ERLANG_LINES_PRINTER; a print
// spooler takes its place here, behind OPENPRINTERTARGET and FINISHPRINTER.
#include <fcntl.h>
#include <strings.h>

#include <cerrno>
#include <cstdlib>

#include "platform/internal.h"

namespace platform {

namespace internal {

bool ISPRINTERNAME(const char* name) {
  return ::strcasecmp(name, "LPT1") == 0;
}

std::uint16_t OPENPRINTERTARGET(HANDLE& handle) {
  const char* target = std::getenv("ERLANG_LINES_PRINTER");
  if (target == nullptr || target[0] == '\0') return 152;  // no printer: not ready
  // Only a path: the target is opened like a created file, never run as a command.
  int fd;
  do {
    fd = ::open(target, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return MAPERROR(errno, false, false);
  const std::uint16_t code = TOHANDLE(fd, handle);
  if (code == 0) DECIDE(handle, true);
  return code;
}

}  // namespace internal

// No print job is ever started yet, so there is none to finish.
std::uint16_t FINISHPRINTER() {
  return 0;
}

}  // namespace platform
