// The platform layer on Linux: file descriptors stand for the handles, and nothing else in the
// program calls the operating system.
//
// What it assumes:
// - The console is handle 0 (input) and handle 1 (output) as the process received them: a
//   terminal, a pipe, a socket or a file. No terminal setting is changed: a terminal is read in
//   its own canonical mode with its own echo and line editing, so one request delivers one line.
// - Every LF of the console input that does not follow a CR is presented as CR LF; the bytes that
//   do not fit the request wait for the next one.
// - Encoding: the program speaks CP866. Only at a terminal whose locale character set is UTF-8
//   (LC_CTYPE taken from the environment, then its CODESET) are bytes transcoded: CP866 to UTF-8
//   on output, UTF-8 to CP866 on the console input ("?" for a character without a CP866 form
//   and for a malformed sequence). Everywhere else bytes pass unchanged. The choice is made once
//   per handle, when it is opened or first used.
// - A regular file is a disk file; a terminal, a pipe, a socket and any other device count as a
//   character device (get_device_info bit 7), so the streams flush them at every statement end.
// - The terminal: when standard input and output are both terminals, the end-of-input key ends
//   only the read request that met it, and it echoes nothing, so the prompt's line stays open;
//   the program ends that line itself (consoleline.cpp). The locale's character set is the one
//   the C library reports, or, for a locale that is not installed, the codeset in its name.
// - The printer "LPT1" is the path named by ERLANG_LINES_PRINTER: a file, a FIFO or a device,
//   created when missing, opened without waiting for a reader (a FIFO without one is not ready),
//   receiving the bytes unchanged; a regular file is emptied at the first byte written to it.
//   When the variable is unset or empty, it is the system print spooler: the lp found on PATH
//   (an absolute directory), run without a shell as "lp -s" at the first byte printed and given
//   the bytes as UTF-8; with no lp there is no printer. Either form is reported as a character
//   device (printer.cpp).
// - Signals: a write to a closed pipe or past the file-size limit fails with a code (SIGPIPE and
//   SIGXFSZ ignored); SIGCHLD is at its default, so that lp can be waited for; SIGTERM and SIGHUP
//   cancel a print job under way before they end the process, and wait for the end of the line
//   that the command line's output is writing (signals.cpp). EINTR is no failure: the request is
//   made again, unless the break key ended it; every request that may block (a read, a write,
//   the open of the printer, the wait for lp) waits where the key can end it (breakkey.cpp).
//   Every write goes through one loop (writes.cpp).
//
// System errors become stream codes by this one table (map_error):
//
//   errno                         on a file, or opening         on a device
//   ENOENT, ENOTDIR               2   file not found            2
//   EMFILE, ENFILE                4   too many open files       4
//   EACCES, EPERM, EROFS, EISDIR  5   access denied             5
//   EBADF                         6   invalid handle            6
//   ENOSPC                        101 disk full                 159 out of paper
//   EDQUOT, EFBIG                 101 disk full                 162 general failure
//   ENXIO, ENODEV                 152 not ready                 152 not ready
//   EIO                           160 write / 161 read fault    160 write / 161 read fault
//   anything else                 162 general failure           162 general failure
//
// A handle whose descriptor does not fit in 16 bits is refused with 4. A short write on a file
// is no error here: the file write of the streams turns the short count into 101.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/codes.h"
#include "platform/internal.h"

namespace platform {
namespace internal {

std::uint16_t map_error(int error, bool disk, bool writing) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
      return platform::kFileNotFound;
    case EMFILE:
    case ENFILE:
      return platform::kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
      return platform::kAccessDenied;
    case EBADF:
      return platform::kInvalidHandle;
    case ENOSPC:
      return disk ? platform::kDiskFull : platform::kOutOfPaper;
    case EDQUOT:
    case EFBIG:
      return disk ? platform::kDiskFull : platform::kGeneralFailure;
    case ENXIO:
    case ENODEV:
      return platform::kNotReady;
    case EIO:
      return writing ? platform::kWriteFault : platform::kReadFault;
    default:
      return platform::kGeneralFailure;
  }
}

std::uint16_t to_handle(int fd, Handle& handle) {
  // A process started with a standard handle closed would hand that number to the next open:
  // the printer would then take the console's output or input. Named files stay above them.
  if (fd <= 2) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    const int error = errno;
    ::close(fd);
    if (moved < 0) return map_error(error, false, false);
    fd = moved;
  }
  if (fd > 0xFFFF) {
    ::close(fd);
    return platform::kTooManyOpenFiles;
  }
  handle = static_cast<Handle>(fd);
  return 0;
}

}  // namespace internal

using namespace internal;

// Opens a named file with the flags; the printer is not among them.
static std::uint16_t open_file(const char* name, int flags, Handle& handle) {
  int fd;
  do {
    fd = ::open(name, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return map_error(errno, true, false);
  const std::uint16_t code = to_handle(fd, handle);
  if (code == 0) decide(handle, false);
  return code;
}

// Opens an existing file for reading only.
std::uint16_t open_read(const char* name, Handle& handle) {
  return open_file(name, O_RDONLY, handle);
}

// Creates or empties a file (mode 0666 under the umask); "LPT1" opens the printer target.
std::uint16_t create_file(const char* name, Handle& handle) {
  if (is_printer_name(name)) return open_printer_target(handle);
  return open_file(name, O_WRONLY | O_CREAT | O_TRUNC, handle);
}

// Releases the handle and everything kept for it.
std::uint16_t close_handle(Handle handle) {
  forget(handle);
  release_spooler(handle);
  if (handle == 0) forget_console_input();
  // Linux releases the descriptor even when close reports EINTR, so that is no failure.
  if (::close(handle) < 0 && errno != EINTR) return map_error(errno, false, false);
  return 0;
}

// Bit 7 for every handle but a regular file, with the raw-mode bit last set.
std::uint16_t get_device_info(Handle handle, std::uint16_t& info) {
  std::uint16_t code = 0;
  const HandleState* state = state_of(handle, code);
  if (state == nullptr) return code;
  info = 0;
  if (!state->disk) info = kDeviceIsChar | (state->raw ? kDeviceRaw : 0);
  return 0;
}

// Accepts the raw-mode bit of a device.
std::uint16_t set_device_info(Handle handle, std::uint16_t info) {
  // Bytes reach every target unchanged anyway; the bit is only kept to be reported.
  std::uint16_t code = 0;
  HandleState* state = state_of(handle, code);
  if (state == nullptr) return code;
  if (!state->disk) state->raw = (info & kDeviceRaw) != 0;
  return 0;
}

namespace {

EndProcessHook endhook = nullptr;

// All the bytes to descriptor fd as they are, outside every stream and every transcoding;
// nothing is left to report a failure of the report to.
void write_without_report(int fd, const std::uint8_t* bytes, std::uint16_t count) {
  ignore_write_signals();
  write_all(fd, bytes, count);
}

}  // namespace

void direct_output(const std::uint8_t* bytes, std::uint16_t count) {
  write_without_report(1, bytes, count);
}

void direct_error(const std::uint8_t* bytes, std::uint16_t count) {
  write_without_report(2, bytes, count);
}

void set_end_process_hook(EndProcessHook hook) {
  endhook = hook;
}

// No destructors and no stdio flush: the streams were closed by the termination sequence.
void end_process(std::uint8_t code) {
  if (endhook != nullptr) endhook(code);
  std::_Exit(code);
}

}  // namespace platform
