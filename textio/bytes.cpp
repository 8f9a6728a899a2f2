// Guards, the sticky code, and single bytes in and out of a stream's buffer.
#include "textio/internal.h"

namespace textio {

void FAIL(std::uint16_t code) {
  if (code != 0) INOUTRES = code;
}

// A guard: nothing goes on after a failure, and a stream in the wrong mode is a failure.
static bool GUARD(const TEXT& f, std::uint16_t mode, std::uint16_t misuse) {
  if (INOUTRES != 0) return false;
  if (f.mode == mode) return true;
  INOUTRES = misuse;
  return false;
}

bool READGUARD(const TEXT& f) {
  return GUARD(f, FMINPUT, 104);
}

bool WRITEGUARD(const TEXT& f) {
  return GUARD(f, FMOUTPUT, 105);
}

NEXTBYTE PEEKBYTE(TEXT& f) {
  // End of input is not remembered: every look past the buffer asks the source again.
  if (f.position >= f.end) FAIL(f.transfer(f));
  if (f.position < f.end) return {f.buffer[f.position], false};
  return {};
}

void PUTBYTE(TEXT& f, std::uint8_t b) {
  f.buffer[f.position++] = b;
  if (f.position == f.bufsize) FAIL(f.transfer(f));
}

void PUTFIELD(TEXT& f, std::string_view item, std::int16_t width) {
  for (int spaces = width - static_cast<int>(item.size()); spaces > 0; --spaces) PUTBYTE(f, ' ');
  for (const char c : item) PUTBYTE(f, static_cast<std::uint8_t>(c));
}

void ENDSTATEMENT(TEXT& f) {
  if (f.flush != nullptr && INOUTRES == 0) FAIL(f.flush(f));
}

}  // namespace textio
