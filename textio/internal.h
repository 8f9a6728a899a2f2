// What the stream operations share: the standard driver, the guards, and the taking and
// putting of single bytes. Every byte moves through these, and INOUTRES is set only here.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/textio.h"

namespace textio {

// The standard driver's open: installs transfer, flush and close for the mode requested.
std::uint16_t DRIVEROPEN(TEXT& f);

// Keeps a failure code; 0 changes nothing.
void FAIL(std::uint16_t code);

// The read and write guards: true when the operation may go on.
bool READGUARD(const TEXT& f);
bool WRITEGUARD(const TEXT& f);

// The next byte of an input stream, refilling the buffer when it is used up. Ctrl-Z with
// endofinput set when the source has nothing more (at a terminal: when it had nothing more
// earlier in the statement); the position does not move.
struct NEXTBYTE {
  std::uint8_t byte = CTRLZ;
  bool endofinput = true;
};
NEXTBYTE PEEKBYTE(TEXT& f);
// An item read starts an input statement: a terminal's end of input met before is forgotten.
void begin_input_statement(TEXT& f);
// Moves past the byte that PEEKBYTE showed.
inline void TAKEBYTE(TEXT& f) {
  ++f.position;
}

// Puts one byte into an output stream, draining the buffer when it is full.
void PUTBYTE(TEXT& f, std::uint8_t b);
// Puts an item right-aligned in a field of the width (after the write guard).
void PUTFIELD(TEXT& f, std::string_view item, std::int16_t width);
// The end-of-statement flush.
void ENDSTATEMENT(TEXT& f);

}  // namespace textio
