// The record of each handle: its kind and its encoding, decided once and kept until the handle
// is closed or reset_console forgets everything.
#include <langinfo.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>

#include "platform/internal.h"

namespace platform {
namespace internal {

namespace {

// One record for every value a handle can take, so that no handle goes without one.
std::array<HandleState, 0x10000> states{};

// -1 until the locale has been read, then 1 for a UTF-8 character set and 0 for any other.
int cached_utf8_locale = -1;

// The locale's name as the environment gives it: the first of LC_ALL, LC_CTYPE and LANG that is
// set and not empty; empty when none is.
std::string_view locale_name() {
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] != '\0') return value;
  }
  return {};
}

// Whether a locale's name says UTF-8: its codeset, after the "." and up to an "@", is UTF-8 or
// utf8 in any case.
bool names_utf8(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  return (codeset.size() == 5 && ::strncasecmp(codeset.data(), "UTF-8", 5) == 0) ||
         (codeset.size() == 4 && ::strncasecmp(codeset.data(), "UTF8", 4) == 0);
}

// Whether the locale of the environment uses UTF-8; only LC_CTYPE is taken from it. A locale that
// is not installed cannot tell its character set, so its name does.
bool is_utf8_locale() {
  if (cached_utf8_locale < 0) {
    if (std::setlocale(LC_CTYPE, "") != nullptr) {
      cached_utf8_locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0 ? 1 : 0;
    } else {
      cached_utf8_locale = names_utf8(locale_name()) ? 1 : 0;
    }
  }
  return cached_utf8_locale == 1;
}

// Fills a record from what the system says of the handle; false when it is not open.
bool fill_state(Handle handle, bool printer, HandleState& state, std::uint16_t& code) {
  struct stat st;
  if (::fstat(handle, &st) < 0) {
    code = map_error(errno, false, false);
    return false;
  }
  state = HandleState{};
  state.printer = printer;
  state.disk = !printer && S_ISREG(st.st_mode);
  state.truncate = printer && S_ISREG(st.st_mode);
  state.terminal = ::isatty(handle) == 1;
  state.transcode = !printer && !state.disk && state.terminal && is_utf8_locale();
  state.known = true;
  return true;
}

}  // namespace

HandleState* state_of(Handle handle, std::uint16_t& code) {
  HandleState& state = states[handle];
  if (!state.known && !fill_state(handle, false, state, code)) return nullptr;
  return &state;
}

void decide(Handle handle, bool printer) {
  std::uint16_t code = 0;
  fill_state(handle, printer, states[handle], code);
}

bool utf8_locale() {
  return is_utf8_locale();
}

void forget(Handle handle) {
  states[handle] = HandleState{};
}

}  // namespace internal

// Forgets every handle's record, the console input's state and the locale.
void reset_console() {
  internal::states.fill(internal::HandleState{});
  internal::cached_utf8_locale = -1;
  internal::forget_console_input();
  internal::forget_console_line();
}

bool console_is_terminal() {
  std::uint16_t code = 0;
  const internal::HandleState* input = internal::state_of(0, code);
  const internal::HandleState* output = internal::state_of(1, code);
  return input != nullptr && output != nullptr && input->terminal && output->terminal;
}

}  // namespace platform
