// UTF-8, one sequence at a time: the program's one decoder, for the texts' literals at compile
// time, the console at a UTF-8 terminal, and the values that messages and JSON show. A step says
// whether the bytes at the start of a text are a character, bytes that are not UTF-8, or a
// sequence that the text cuts short, so that a stream can wait for the rest. Header-only and
// constexpr.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace charset {

// What stands for bytes that are not UTF-8, and for a character that CP866 lacks, wherever text
// is shown: on the console, in messages, in the server's JSON.
inline constexpr char kReplacement = '?';

enum class Utf8Kind : std::uint8_t {
  // A well-formed sequence: no overlong form, no surrogate, nothing above U+10FFFF.
  character,
  // A byte that opens no sequence (length 1), or a lead with the continuation bytes after it,
  // broken off by another byte or forming no character.
  malformed,
  // The text ends inside a sequence that is well framed so far.
  unfinished,
};

struct Utf8Step {
  Utf8Kind kind;
  std::uint8_t length;  // the bytes the step covers, 1 to 4
  char32_t code_point;  // of a character; 0 otherwise
};

// The length of the sequence a lead byte opens: 1 to 4, or 0 for a byte that opens none.
constexpr std::uint8_t sequence_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The step at the start of count bytes, count above 0; Byte is any one-byte character type.
template <typename Byte>
constexpr Utf8Step utf8_step(const Byte* bytes, std::size_t count) {
  const auto lead = static_cast<std::uint8_t>(bytes[0]);
  const std::uint8_t length = sequence_length(lead);
  if (length == 0) return {Utf8Kind::malformed, 1, 0};
  if (length == 1) return {Utf8Kind::character, 1, lead};
  char32_t c = lead & (0x7F >> length);
  for (std::uint8_t i = 1; i < length; ++i) {
    if (i == count) return {Utf8Kind::unfinished, i, 0};
    const auto next = static_cast<std::uint8_t>(bytes[i]);
    if ((next & 0xC0) != 0x80) return {Utf8Kind::malformed, i, 0};
    c = c << 6 | (next & 0x3F);
  }
  const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
  if (c < smallest || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    return {Utf8Kind::malformed, length, 0};
  }
  return {Utf8Kind::character, length, c};
}

constexpr Utf8Step utf8_step(std::string_view text) {
  return utf8_step(text.data(), text.size());
}

}  // namespace charset
