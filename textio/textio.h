// Text streams: the console input INPUT (handle 0), the console output OUTPUT (handle 1) and
// the printer LST. Line-buffered reading of characters, strings and number tokens, output of
// items right-aligned in fields, and the one sticky code INOUTRES: once any operation fails,
// every later read and write on every stream does nothing.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "numbers/real.h"
#include "platform/platform.h"

namespace textio {

// Stream modes.
inline constexpr std::uint16_t kFmClosed = 0xD7B0;
inline constexpr std::uint16_t kFmInput = 0xD7B1;
inline constexpr std::uint16_t kFmOutput = 0xD7B2;

inline constexpr std::uint8_t kCtrlZ = 26;

struct TEXT;
using TextProc = std::uint16_t (*)(TEXT&);  // a driver operation: 0 or the failure code

// A record holds the buffer that its buffer reference points into, so a copy would write into
// the buffer of the stream it was copied from: records are neither copied nor moved.
struct TEXT {
  TEXT() = default;
  TEXT(const TEXT&) = delete;
  TEXT(TEXT&&) = delete;
  TEXT& operator=(const TEXT&) = delete;
  TEXT& operator=(TEXT&&) = delete;

  platform::Handle handle = 0;
  std::uint16_t mode = 0;  // any other value than the three modes: never assigned
  std::uint16_t bufsize = 128;
  std::uint16_t position = 0;  // input: next byte to take; output: bytes waiting
  std::uint16_t end = 0;       // input: valid bytes since the last refill
  std::uint8_t* buffer = nullptr;
  TextProc open = nullptr;
  TextProc transfer = nullptr;
  TextProc flush = nullptr;
  TextProc close = nullptr;
  std::array<char, 80> name{};  // NUL-ended; empty means the standard handle
  std::array<std::uint8_t, 128> storage{};
  // Input from a terminal, whose end-of-input key ends only the read request that met it; such
  // an end then holds for the rest of the input statement (ended), so that the statement's
  // SKIPLINE does not ask the terminal again.
  bool terminal = false;
  bool ended = false;
};

// A length and up to 255 characters.
struct ShortString {
  std::uint8_t length = 0;
  std::array<char, 255> chars{};
  constexpr std::string_view view() const { return {chars.data(), length}; }
};

extern TEXT INPUT;
extern TEXT OUTPUT;
extern TEXT LST;
extern std::uint16_t INOUTRES;
// The one writer of INOUTRES: a failure code for the streams to keep, or 0 to let them work
// again (after a reply that is not a number, or before the printout). Read INOUTRES directly.
void set_inoutres(std::uint16_t code);

void ASSIGNSTREAM(TEXT& f, std::string_view name);
void OPENINPUT(TEXT& f);
void OPENOUTPUT(TEXT& f);
void CLOSESTREAM(TEXT& f);
void OPENPRINTER();
// Ends the printout that LST carried: a print job started on the spooler gets the end of its
// input and is waited for. 0, or the code of a job that failed; nothing to finish is 0.
std::uint16_t finish_printout();

std::uint8_t READCHAR(TEXT& f);
void READSTRING(TEXT& f, ShortString& dest, std::uint8_t capacity);
numbers::REAL READREAL(TEXT& f);
// The same; endofinput tells whether the read met a Ctrl-Z (stored, or an exhausted source)
// before any token, so that the dialogue can tell the end of input from a typed 0.
numbers::REAL READREAL(TEXT& f, bool& endofinput);
void SKIPLINE(TEXT& f);

void WRITECHAR(TEXT& f, std::uint8_t c, std::int16_t width);
void WRITESTRING(TEXT& f, std::string_view s, std::int16_t width);
void WRITEINTEGER(TEXT& f, std::int32_t v, std::int16_t width);
void WRITEREAL(TEXT& f, numbers::REAL x, std::int16_t width, std::int16_t decimals);
void ENDLINE(TEXT& f);
void ENDWRITE(TEXT& f);

}  // namespace textio
