// The item reads and SKIPLINE: replies are taken from the buffer a byte at a time.
#include <array>

#include "numbers/numtext.h"
#include "textio/internal.h"

using namespace textio;

namespace {

constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;

// The longest part of a number token that is kept for conversion.
constexpr std::size_t TOKENMAX = 64;

// A blank is any code up to 32, Ctrl-Z and the line-end bytes included.
bool ISBLANK(std::uint8_t b) {
  return b <= 32;
}

// Skips blanks across line ends, stopping before a Ctrl-Z (stored or the end of input); returns
// the byte it stopped before.
NEXTBYTE SKIPBLANKS(TEXT& f) {
  NEXTBYTE next = PEEKBYTE(f);
  for (; next.byte != CTRLZ && ISBLANK(next.byte); next = PEEKBYTE(f)) TAKEBYTE(f);
  return next;
}

// Takes the run of visible characters that starts at next; the first TOKENMAX are kept, the
// rest are dropped. It starts from the byte the skipping stopped before, without looking again:
// a terminal's end of input would otherwise wait for another line.
std::size_t TAKETOKEN(TEXT& f, NEXTBYTE next, std::array<char, TOKENMAX>& token) {
  std::size_t length = 0;
  for (; !ISBLANK(next.byte); next = PEEKBYTE(f)) {
    if (length < TOKENMAX) token[length++] = static_cast<char>(next.byte);
    TAKEBYTE(f);
  }
  return length;
}

}  // namespace

// The next character, moving past it; CR at a line end (its LF stays), Ctrl-Z without moving
// at the end of input.
std::uint8_t READCHAR(TEXT& f) {
  begin_input_statement(f);
  if (!READGUARD(f)) return CTRLZ;
  const NEXTBYTE next = PEEKBYTE(f);
  if (!next.endofinput) TAKEBYTE(f);
  return next.byte;
}

// The line up to its CR or a Ctrl-Z, at most capacity characters; the rest stays for SKIPLINE.
void READSTRING(TEXT& f, SHORTSTRING& dest, std::uint8_t capacity) {
  begin_input_statement(f);
  dest.length = 0;
  if (!READGUARD(f)) return;
  while (dest.length < capacity) {
    const NEXTBYTE next = PEEKBYTE(f);
    if (next.byte == CR || next.byte == CTRLZ) break;
    dest.chars[dest.length++] = static_cast<char>(next.byte);
    TAKEBYTE(f);
  }
}

// The number of the next token, across blank lines; 0 with code 106 when the token is not a
// number as a whole.
REAL READREAL(TEXT& f, bool& endofinput) {
  begin_input_statement(f);
  endofinput = false;
  if (!READGUARD(f)) return REAL{};
  std::array<char, TOKENMAX> token;
  const std::size_t length = TAKETOKEN(f, SKIPBLANKS(f), token);
  if (length == 0) {
    endofinput = true;  // only a Ctrl-Z ends the skipping before a token
    return REAL{};
  }
  const TEXTTOREALRESULT result = TEXTTOREAL({token.data(), length});
  if (!result.ok || result.used != length) {
    INOUTRES = 106;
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
  if (READGUARD(f)) {
    for (NEXTBYTE next = PEEKBYTE(f); next.byte != CTRLZ; next = PEEKBYTE(f)) {
      TAKEBYTE(f);
      if (next.byte == CR) {
        if (PEEKBYTE(f).byte == LF) TAKEBYTE(f);
        break;
      }
    }
    ENDSTATEMENT(f);
  }
  f.ended = false;
}
