// The user dialogue: the banner, the surname, then loss and load, the number of lines and the
// three questions, calculation after calculation, and the table of remembered results at the
// end. It runs once, from BANNER to FINISH, and ends the process through HALT.
#pragma once

#include <cstdint>

#include "numbers/real.h"
#include "textio/textio.h"

namespace dialogue {

enum class State {
  BANNER,
  ASKSURNAME,
  ASKLOSS,
  ASKLOAD,
  SEARCH,
  SHOWLINES,
  ASKAGAIN,
  ASKSAMELOSS,
  SUMMARY,
  FINISH
};

extern textio::ShortString FIO;  // read with capacity 20
extern numbers::REAL P;
extern numbers::REAL A;
extern std::int16_t V;
extern std::uint8_t K;

// Runs the dialogue from BANNER; never returns.
[[noreturn]] void run();

}  // namespace dialogue
