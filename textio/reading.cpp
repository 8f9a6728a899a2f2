// The item reads and SKIPLINE: replies are taken from the buffer a byte at a time.
#include <array>

#include "numbers/numtext.h"
#include "platform/codes.h"
#include "textio/internal.h"

namespace textio {

using namespace numbers;

namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;

// The longest part of a number token that is kept for conversion.
constexpr std::size_t kTokenMax = 64;

// A blank is any code up to 32, Ctrl-Z and the line-end bytes included.
bool is_blank(std::uint8_t b) {
  return b <= 32;
}

// Skips blanks across line ends, stopping before a Ctrl-Z (stored or the end of input); returns
// the byte it stopped before.
NextByte skip_blanks(TEXT& f) {
  NextByte next = peek_byte(f);
  for (; next.byte != kCtrlZ && is_blank(next.byte); next = peek_byte(f)) take_byte(f);
  return next;
}

// Takes the run of visible characters that starts at next; the first kTokenMax are kept, the
// rest are dropped. It starts from the byte the skipping stopped before, without looking again:
// a terminal's end of input would otherwise wait for another line.
std::size_t take_token(TEXT& f, NextByte next, std::array<char, kTokenMax>& token) {
  std::size_t length = 0;
  for (; !is_blank(next.byte); next = peek_byte(f)) {
    if (length < kTokenMax) token[length++] = static_cast<char>(next.byte);
    take_byte(f);
  }
  return length;
}

}  // namespace

// The next character, moving past it; CR at a line end (its LF stays), Ctrl-Z without moving
// at the end of input.
std::uint8_t READCHAR(TEXT& f) {
  begin_input_statement(f);
  if (!read_guard(f)) return kCtrlZ;
  const NextByte next = peek_byte(f);
  if (!next.endofinput) take_byte(f);
  return next.byte;
}

// The line up to its CR or a Ctrl-Z, at most capacity characters; the rest stays for SKIPLINE.
void READSTRING(TEXT& f, ShortString& dest, std::uint8_t capacity) {
  begin_input_statement(f);
  dest.length = 0;
  if (!read_guard(f)) return;
  while (dest.length < capacity) {
    const NextByte next = peek_byte(f);
    if (next.byte == kCr || next.byte == kCtrlZ) break;
    dest.chars[dest.length++] = static_cast<char>(next.byte);
    take_byte(f);
  }
}

// The number of the next token, across blank lines; 0 with code 106 when the token is not a
// number as a whole.
REAL READREAL(TEXT& f, bool& endofinput) {
  begin_input_statement(f);
  endofinput = false;
  if (!read_guard(f)) return REAL{};
  std::array<char, kTokenMax> token;
  const std::size_t length = take_token(f, skip_blanks(f), token);
  if (length == 0) {
    endofinput = true;  // only a Ctrl-Z ends the skipping before a token
    return REAL{};
  }
  const TextToRealResult result = TEXTTOREAL({token.data(), length});
  if (!result.ok || result.used != length) {
    keep_failure(platform::kInvalidNumber);
    return REAL{};
  }
  return result.value;
}

// The same, for callers that need not tell the end of input from a typed 0.
REAL READREAL(TEXT& f) {
  bool endofinput = false;
  return READREAL(f, endofinput);
}

// Drops the rest of the line with its CR LF; stops before a Ctrl-Z. The input statement ends.
void SKIPLINE(TEXT& f) {
  if (read_guard(f)) {
    for (NextByte next = peek_byte(f); next.byte != kCtrlZ; next = peek_byte(f)) {
      take_byte(f);
      if (next.byte == kCr) {
        if (peek_byte(f).byte == kLf) take_byte(f);
        break;
      }
    }
    end_statement(f);
  }
  f.ended = false;
}

}  // namespace textio
