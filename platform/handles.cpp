// The record of each handle: its kind and its encoding, decided once and kept until the handle
// is closed or RESETCONSOLE forgets everything.
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstring>

#include "platform/internal.h"

namespace platform {
namespace internal {

namespace {

// One record for every value a handle can take, so that no handle goes without one.
std::array<HANDLESTATE, 0x10000> STATES{};

// -1 until the locale has been read, then 1 for a UTF-8 character set and 0 for any other.
int UTF8LOCALE = -1;

// Whether the locale of the environment uses UTF-8; only LC_CTYPE is taken from it.
bool ISUTF8LOCALE() {
  if (UTF8LOCALE < 0) {
    std::setlocale(LC_CTYPE, "");
    UTF8LOCALE = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? 1 : 0;
  }
  return UTF8LOCALE == 1;
}

// Fills a record from what the system says of the handle; false when it is not open.
bool FILL(HANDLE handle, bool printer, HANDLESTATE& state, std::uint16_t& code) {
  struct stat st;
  if (::fstat(handle, &st) < 0) {
    code = MAPERROR(errno, false, false);
    return false;
  }
  state = HANDLESTATE{};
  state.printer = printer;
  state.disk = !printer && S_ISREG(st.st_mode);
  state.transcode = !printer && !state.disk && ::isatty(handle) == 1 && ISUTF8LOCALE();
  state.known = true;
  return true;
}

}  // namespace

HANDLESTATE* STATEOF(HANDLE handle, std::uint16_t& code) {
  HANDLESTATE& state = STATES[handle];
  if (!state.known && !FILL(handle, false, state, code)) return nullptr;
  return &state;
}

void DECIDE(HANDLE handle, bool printer) {
  std::uint16_t code = 0;
  FILL(handle, printer, STATES[handle], code);
}

bool utf8_locale() {
  return ISUTF8LOCALE();
}

void FORGET(HANDLE handle) {
  STATES[handle] = HANDLESTATE{};
}

}  // namespace internal

// Forgets every handle's record, the console input's state and the locale.
void RESETCONSOLE() {
  internal::STATES.fill(internal::HANDLESTATE{});
  internal::UTF8LOCALE = -1;
  internal::FORGETCONSOLEINPUT();
}

}  // namespace platform
