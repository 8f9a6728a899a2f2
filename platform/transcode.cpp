// CP866 and UTF-8 at a UTF-8 terminal, by the one CP866 table of the program's texts.
#include "charset/cp866.h"
#include "platform/internal.h"

namespace platform::internal {

namespace {

constexpr std::uint8_t kUnknown = '?';

// The length of the sequence a lead byte opens; 0 for a byte that cannot open one.
std::uint8_t sequence_length(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The CP866 byte of a complete sequence, "?" for an overlong form, a surrogate, a code point
// beyond Unicode or a character that CP866 lacks.
std::uint8_t finish_sequence(const Utf8Decoder& state) {
  static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
  char32_t c = state.partial[0] & (0x7F >> state.need);
  for (std::uint8_t i = 1; i < state.need; ++i) c = c << 6 | (state.partial[i] & 0x3F);
  if (c < kSmallest[state.need] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return kUnknown;
  const int b = cp866::from_unicode(c);
  return b < 0 ? kUnknown : static_cast<std::uint8_t>(b);
}

// Takes one byte into the decoder; stores 0, 1 or 2 bytes at out and returns how many.
std::size_t take_byte(Utf8Decoder& state, std::uint8_t b, std::uint8_t* out) {
  std::size_t stored = 0;
  if (state.have > 0) {
    if ((b & 0xC0) == 0x80) {
      state.partial[state.have++] = b;
      if (state.have < state.need) return 0;
      out[0] = finish_sequence(state);
      state.have = 0;
      return 1;
    }
    out[stored++] = kUnknown;  // the sequence broke off; b starts afresh
    state.have = 0;
  }
  if (b < 0x80) {
    out[stored++] = b;
  } else if ((state.need = sequence_length(b)) == 0) {
    out[stored++] = kUnknown;
  } else {
    state.partial[0] = b;
    state.have = 1;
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
  out[0] = kUnknown;
  return 1;
}

std::size_t encode_utf8(std::uint8_t byte, std::uint8_t* out) {
  const char32_t c = cp866::to_unicode(byte);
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
