// The one UTF-8 decoder: each kind of step at the edges of the well-formed ranges, every code
// point through an encoder of the test's own, every sequence of up to three bytes against it,
// and the compile-time literals that go through the same steps.
#include "charset/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "charset/cp866.h"

namespace {

using charset::utf8_step;
using charset::Utf8Kind;
using charset::Utf8Step;

// The UTF-8 of a code point, written from the definition.
std::string encoded(char32_t c) {
  std::string out;
  const auto put = [&](unsigned b) { out += static_cast<char>(b); };
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | c >> 6), put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    put(0xE0 | c >> 12), put(0x80 | (c >> 6 & 0x3F)), put(0x80 | (c & 0x3F));
  } else {
    put(0xF0 | c >> 18), put(0x80 | (c >> 12 & 0x3F)), put(0x80 | (c >> 6 & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return out;
}

TEST(charset_utf8, StepsAtTheEdgesOfEachRange) {
  const struct {
    std::string bytes;
    Utf8Kind kind;
    int length;
    char32_t code_point;
  } cases[] = {
      {"A", Utf8Kind::character, 1, U'A'},
      {std::string(1, '\0'), Utf8Kind::character, 1, 0},
      {"\x7F", Utf8Kind::character, 1, 0x7F},
      {"\xC2\x80", Utf8Kind::character, 2, 0x80},
      {"\xD0\x94x", Utf8Kind::character, 2, 0x0414},  // Д, and the step ends there
      {"\xE2\x82\xAC", Utf8Kind::character, 3, 0x20AC},
      {"\xED\x9F\xBF", Utf8Kind::character, 3, 0xD7FF},
      {"\xEE\x80\x80", Utf8Kind::character, 3, 0xE000},
      {"\xF0\x90\x80\x80", Utf8Kind::character, 4, 0x10000},
      {"\xF4\x8F\xBF\xBF", Utf8Kind::character, 4, 0x10FFFF},
      // Bytes that open no sequence.
      {"\x80", Utf8Kind::malformed, 1, 0},
      {"\xBF\x80", Utf8Kind::malformed, 1, 0},
      {"\xC0\x80", Utf8Kind::malformed, 1, 0},
      {"\xC1\xBF", Utf8Kind::malformed, 1, 0},
      {"\xF5\x80\x80\x80", Utf8Kind::malformed, 1, 0},
      {"\xFF", Utf8Kind::malformed, 1, 0},
      // A lead and its continuation bytes: broken off, or no character.
      {"\xE2x", Utf8Kind::malformed, 1, 0},
      {"\xE2\x82x", Utf8Kind::malformed, 2, 0},
      {"\xF0\x9F\x98\xC3", Utf8Kind::malformed, 3, 0},
      {"\xE0\x80\xAF", Utf8Kind::malformed, 3, 0},      // overlong "/"
      {"\xF0\x8F\xBF\xBF", Utf8Kind::malformed, 4, 0},  // overlong U+FFFF
      {"\xED\xA0\x80", Utf8Kind::malformed, 3, 0},      // a surrogate
      {"\xF4\x90\x80\x80", Utf8Kind::malformed, 4, 0},  // above U+10FFFF
      // Cut short by the end of the text.
      {"\xE2", Utf8Kind::unfinished, 1, 0},
      {"\xE2\x82", Utf8Kind::unfinished, 2, 0},
      {"\xF0\x9F\x98", Utf8Kind::unfinished, 3, 0},
  };
  for (const auto& c : cases) {
    const Utf8Step step = utf8_step(c.bytes);
    EXPECT_EQ(step.kind, c.kind) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.length, c.length) << testing::PrintToString(c.bytes);
    EXPECT_EQ(step.code_point, c.code_point) << testing::PrintToString(c.bytes);
  }
}

TEST(charset_utf8, EveryCodePointIsOneStep) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    const std::string bytes = encoded(c);
    const Utf8Step step = utf8_step(bytes);
    ASSERT_EQ(step.kind, Utf8Kind::character) << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_EQ(step.length, bytes.size()) << std::hex << static_cast<std::uint32_t>(c);
    ASSERT_EQ(step.code_point, c) << std::hex << static_cast<std::uint32_t>(c);
  }
}

// Every sequence of three bytes: a character step covers exactly its code point's encoding, so
// no overlong form or surrogate gets through, and nothing else is a character.
TEST(charset_utf8, OnlyTheEncodingsOfCodePointsAreCharacters) {
  int characters[4] = {};
  for (std::uint32_t n = 0; n < (1u << 24); ++n) {
    const char bytes[3] = {static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)};
    const Utf8Step step = utf8_step(bytes, 3);
    if (step.kind != Utf8Kind::character) continue;
    ++characters[step.length];
    ASSERT_EQ(encoded(step.code_point), std::string(bytes, step.length)) << std::hex << n;
  }
  EXPECT_EQ(characters[1], 128 << 16);
  EXPECT_EQ(characters[2], (0x800 - 0x80) << 8);
  EXPECT_EQ(characters[3], 0x10000 - 0x800 - 0x800);
}

// The literals take the same steps at compile time.
static_assert(utf8_step(u8"Я", 2).code_point == 0x042F);
static_assert(utf8_step(u8"\U0001F600", 4).length == 4);
static_assert(u8"ВВЕДИТЕ Ё№"_cp866.view() == "\x82\x82\x85\x84\x88\x92\x85 \xF0\xFC");

}  // namespace
