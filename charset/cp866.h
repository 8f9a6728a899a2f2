// CP866, the code page of every text the program shows, reads and prints. One table serves both
// the program's own texts, turned into CP866 at compile time from UTF-8 source literals
// (u8"..."_cp866), and the terminal, where the platform layer transcodes at a UTF-8 console.
// Header-only and below every other folder, so that the platform layer and the texts above it
// share one table, and the one UTF-8 decoder (utf8.h).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charset/utf8.h"

namespace charset {

// Unicode code points of the bytes 128..255; bytes 0..127 are ASCII.
inline constexpr std::array<char16_t, 128> kHigh = {
    // 80..AF: А..Я, а..п
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B,
    0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432, 0x0433,
    0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,
    // B0..DF: shades and box drawing
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    // E0..EF: р..я
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B,
    0x044C, 0x044D, 0x044E, 0x044F,
    // F0..FF
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x2116, 0x00A4, 0x25A0, 0x00A0};

// The code point of a CP866 byte.
constexpr char32_t cp866_code_point(std::uint8_t b) {
  return b < 0x80 ? b : kHigh[b - 0x80];
}

// The CP866 byte of a code point, or -1 when it has none.
constexpr int cp866_byte(char32_t c) {
  if (c < 0x80) return static_cast<int>(c);
  for (std::size_t i = 0; i < kHigh.size(); ++i) {
    if (kHigh[i] == c) return static_cast<int>(0x80 + i);
  }
  return -1;
}

// A UTF-8 source literal, as a template argument.
template <std::size_t N>
struct U8Literal {
  char8_t chars[N]{};
  consteval U8Literal(const char8_t (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

// A text in CP866 bytes, made at compile time.
template <std::size_t N>
struct Text866 {
  char bytes[N]{};
  std::size_t length = 0;
  constexpr std::string_view view() const { return {bytes, length}; }
  constexpr operator std::string_view() const { return view(); }
};

template <std::size_t N>
consteval Text866<N> encode(const char8_t (&s)[N]) {
  Text866<N> out{};
  std::size_t i = 0;
  while (i + 1 < N) {  // the last element is the literal's NUL
    const Utf8Step step = utf8_step(s + i, N - 1 - i);
    if (step.kind == Utf8Kind::unfinished) throw "truncated UTF-8 sequence";
    if (step.kind == Utf8Kind::malformed) throw "malformed UTF-8 sequence";
    const int b = cp866_byte(step.code_point);
    if (b < 0) throw "character without a CP866 form";
    out.bytes[out.length++] = static_cast<char>(b);
    i += step.length;
  }
  return out;
}

}  // namespace charset

// u8"ВВЕДИТЕ"_cp866: the CP866 bytes of a UTF-8 literal; a character without a CP866 form does
// not compile.
template <charset::U8Literal smaller>
consteval auto operator""_cp866() {
  return charset::encode(smaller.chars);
}
