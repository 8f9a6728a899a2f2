// The life of the process around the dialogue: start-up and the one termination sequence that
// every way out runs (the normal end, the break key, a run-time error).
#pragma once

#include <cstdint>

#include "numbers/real.h"

namespace dialogue {

extern std::uint16_t EXITCODE;
extern numbers::CodeLoc ERRORADDR;
extern void (*EXITPROC)();

// Whether start-up opened the printer LST; when it did not, its failure code was cleared so that
// the console still works, and the table goes to the console at the end.
extern bool printer_open;

// Opens the streams, installs the break key and the REAL fault procedure.
void startup();
// Runs the termination sequence with no error location.
[[noreturn]] void HALT(std::uint16_t code);
// Runs the termination sequence with the error location; the report follows all other output.
[[noreturn]] void RUNERROR(std::uint16_t code, numbers::CodeLoc at);

}  // namespace dialogue
