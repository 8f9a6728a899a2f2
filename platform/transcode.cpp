// CP866 and UTF-8 at a UTF-8 terminal, by the one CP866 table of the program's texts.
#include <algorithm>

#include "charset/cp866.h"
#include "charset/utf8.h"
#include "platform/internal.h"

namespace platform::internal {

namespace {

// The CP866 byte of a step: the character's, or "?" for bytes that are not UTF-8 and for a
// character that CP866 lacks.
std::uint8_t cp866_of(const charset::Utf8Step& step) {
  const int b =
      step.kind == charset::Utf8Kind::character ? charset::cp866_byte(step.code_point) : -1;
  return static_cast<std::uint8_t>(b < 0 ? charset::kReplacement : b);
}

// Takes one byte into the decoder; stores 0, 1 or 2 bytes at out and returns how many. A
// sequence broken off by b gives one "?", and b starts afresh.
std::size_t take_byte(Utf8Decoder& state, std::uint8_t b, std::uint8_t* out) {
  state.partial[state.have++] = b;
  std::size_t stored = 0;
  while (state.have > 0) {
    const charset::Utf8Step step = charset::utf8_step(state.partial, state.have);
    if (step.kind == charset::Utf8Kind::unfinished) break;
    out[stored++] = cp866_of(step);
    state.have = static_cast<std::uint8_t>(state.have - step.length);
    std::copy(state.partial + step.length, state.partial + step.length + state.have, state.partial);
  }
  return stored;
}

}  // namespace

std::size_t decode_utf8(Utf8Decoder& state, const std::uint8_t* in, std::size_t count,
                        std::uint8_t* out) {
  std::size_t stored = 0;
  for (std::size_t i = 0; i < count; ++i) stored += take_byte(state, in[i], out + stored);
  return stored;
}

std::size_t end_utf8(Utf8Decoder& state, std::uint8_t* out) {
  if (state.have == 0) return 0;
  state.have = 0;
  out[0] = charset::kReplacement;
  return 1;
}

std::size_t encode_utf8(std::uint8_t byte, std::uint8_t* out) {
  const char32_t c = charset::cp866_code_point(byte);
  if (c < 0x80) {
    out[0] = static_cast<std::uint8_t>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<std::uint8_t>(0xC0 | c >> 6);
    out[1] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
    return 2;
  }
  out[0] = static_cast<std::uint8_t>(0xE0 | c >> 12);
  out[1] = static_cast<std::uint8_t>(0x80 | (c >> 6 & 0x3F));
  out[2] = static_cast<std::uint8_t>(0x80 | (c & 0x3F));
  return 3;
}

}  // namespace platform::internal
