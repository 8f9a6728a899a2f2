// Guards, the sticky code, and single bytes in and out of a stream's buffer.
#include "platform/codes.h"
#include "textio/internal.h"

namespace textio {

void keep_failure(std::uint16_t code) {
  if (code != 0) set_inoutres(code);
}

// A guard: nothing goes on after a failure, and a stream in the wrong mode is a failure.
static bool guard(const TEXT& f, std::uint16_t mode, std::uint16_t misuse) {
  if (INOUTRES != 0) return false;
  if (f.mode == mode) return true;
  keep_failure(misuse);
  return false;
}

bool read_guard(const TEXT& f) {
  return guard(f, kFmInput, platform::kNotOpenForInput);
}

bool write_guard(const TEXT& f) {
  return guard(f, kFmOutput, platform::kNotOpenForOutput);
}

NextByte peek_byte(TEXT& f) {
  if (f.position < f.end) return {f.buffer[f.position], false};
  // A file or a pipe has no memory of its end: every look past the buffer asks the source again.
  // A terminal's end of input holds until the statement that met it is over.
  if (f.ended) return {};
  keep_failure(f.transfer(f));
  if (f.position < f.end) return {f.buffer[f.position], false};
  f.ended = f.terminal;
  return {};
}

void begin_input_statement(TEXT& f) {
  f.ended = false;
}

void put_byte(TEXT& f, std::uint8_t b) {
  f.buffer[f.position++] = b;
  if (f.position == f.bufsize) keep_failure(f.transfer(f));
}

void put_field(TEXT& f, std::string_view item, std::int16_t width) {
  for (int spaces = width - static_cast<int>(item.size()); spaces > 0; --spaces) put_byte(f, ' ');
  for (const char c : item) put_byte(f, static_cast<std::uint8_t>(c));
}

void end_statement(TEXT& f) {
  if (f.flush != nullptr && INOUTRES == 0) keep_failure(f.flush(f));
}

}  // namespace textio
