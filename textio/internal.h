// What the stream operations share: the standard driver, the guards, and the taking and
// putting of single bytes. Every byte moves through these, and every failure is kept through
// keep_failure, which sets INOUTRES through set_inoutres.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/textio.h"

namespace textio {

// The standard driver's open: installs transfer, flush and close for the mode requested.
std::uint16_t driver_open(TEXT& f);

// Keeps a failure code; 0 changes nothing.
void keep_failure(std::uint16_t code);

// The read and write guards: true when the operation may go on.
bool read_guard(const TEXT& f);
bool write_guard(const TEXT& f);

// The next byte of an input stream, refilling the buffer when it is used up. Ctrl-Z with
// endofinput set when the source has nothing more (at a terminal: when it had nothing more
// earlier in the statement); the position does not move.
struct NextByte {
  std::uint8_t byte = kCtrlZ;
  bool endofinput = true;
};
NextByte peek_byte(TEXT& f);
// An item read starts an input statement: a terminal's end of input met before is forgotten.
void begin_input_statement(TEXT& f);
// Moves past the byte that peek_byte showed.
inline void take_byte(TEXT& f) {
  ++f.position;
}

// Puts one byte into an output stream, draining the buffer when it is full.
void put_byte(TEXT& f, std::uint8_t b);
// Puts an item right-aligned in a field of the width (after the write guard).
void put_field(TEXT& f, std::string_view item, std::int16_t width);
// The end-of-statement flush.
void end_statement(TEXT& f);

}  // namespace textio
