// What the parts of the platform layer share: the record kept for each handle, the error table,
// the break key's hooks around console requests, and the terminal transcoding.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"

namespace platform::internal {

// What is known of one handle, decided once at its open or first use.
struct HANDLESTATE {
  bool known = false;
  bool disk = false;       // a regular file; everything else counts as a device
  bool transcode = false;  // a terminal under a UTF-8 locale
  bool printer = false;    // the printer target: bytes pass unchanged, reported as a device
  bool raw = false;        // the raw-mode bit last set with SETDEVICEINFO
};

// The record of a handle, deciding it first if need be; nullptr when the handle is not open
// (code then holds the failure).
HANDLESTATE* STATEOF(HANDLE handle, std::uint16_t& code);
// Decides a freshly opened handle; the printer target is never transcoded.
void DECIDE(HANDLE handle, bool printer);
// Whether the locale of the environment uses UTF-8.
bool utf8_locale();
// Drops the record of a closed handle, so that a later handle of that number is decided anew.
void FORGET(HANDLE handle);
// Drops everything kept for the console input (pending bytes, line-end and encoding state).
void FORGETCONSOLEINPUT();

// The stream code of a system error: disk tells a regular file from a device, writing a write
// request from a read request.
std::uint16_t MAPERROR(int error, bool disk, bool writing);

// A handle for a file descriptor that the system returned, moved above the standard handles
// when it landed on one of them; code 4 when it does not fit in a handle (the descriptor is
// closed then).
std::uint16_t TOHANDLE(int fd, HANDLE& handle);

// The printer: whether a name is the reserved printer name, and the opening of its target.
bool ISPRINTERNAME(const char* name);
std::uint16_t OPENPRINTERTARGET(HANDLE& handle);
// Whether the handle is the print spooler's, whose bytes go to the job as UTF-8.
bool ISSPOOLER(HANDLE handle);
// Starts the print job at the first byte for it; 0 once it runs, else the printer fault.
std::uint16_t STARTPRINTJOB();
// The spooler's handle is being closed: the job's input ends with it, and lp is still waited for.
void RELEASESPOOLER(HANDLE handle);

// Before a request on the console (handles 0 and 1): acts on a break key seen before the
// request, or during the wait for the handle to become ready (events as for poll).
void AWAITCONSOLE(HANDLE handle, short events);
// After a request on the console failed with EINTR: acts on a break key seen meanwhile.
void AFTERINTERRUPT(HANDLE handle);
// Makes a write to a closed pipe a failing request instead of a killed process.
void IGNOREBROKENPIPE();

// UTF-8 to CP866 for the console input, keeping an unfinished sequence across requests.
struct UTF8DECODER {
  std::uint8_t partial[4] = {};
  std::uint8_t have = 0;
  std::uint8_t need = 0;
};
// Decodes count bytes into out (room for count + 1 bytes); returns the bytes stored. Malformed
// sequences and characters without a CP866 form become "?".
std::size_t DECODEUTF8(UTF8DECODER& state, const std::uint8_t* in, std::size_t count,
                       std::uint8_t* out);
// At the end of input: an unfinished sequence becomes one "?" (returns 1), else nothing (0).
std::size_t ENDUTF8(UTF8DECODER& state, std::uint8_t* out);
// One CP866 byte as UTF-8 into out (room for 3 bytes); returns its length.
std::size_t ENCODEUTF8(std::uint8_t byte, std::uint8_t* out);

}  // namespace platform::internal
