// The result list and the printed summary.
#include "results/results.h"

#include "charset/cp866.h"
#include "textio/textio.h"

std::int16_t N = 0;
std::array<REAL, 101> ZP{};
std::array<REAL, 101> ZA{};
std::array<std::int16_t, 101> ZV{};

// Sets the count to 0; the slots keep whatever they held and carry no meaning.
void CLEARRESULTS() {
  N = 0;
}

// Raises the count first, so that the first entry stored is entry 1. A full list takes nothing
// more: the arrays end at entry 100.
void STORERESULT(REAL P, REAL A, std::int16_t V) {
  if (N >= MAXRESULTS) return;
  N = static_cast<std::int16_t>(N + 1);
  ZA[N] = A;
  ZP[N] = P;
  ZV[N] = V;
}

namespace {

// The surname line: 40 spaces, then the surname as read.
void WRITESURNAMELINE(TEXT& f, std::string_view FIO) {
  WRITECHAR(f, ' ', 40);
  WRITESTRING(f, FIO, 0);
  ENDLINE(f);
}

// The heading; its words stand one column to the right of the load and count fields.
void WRITEHEADING(TEXT& f) {
  static constexpr auto LOSS = u8"ПОТЕРИ"_cp866;
  static constexpr auto LOAD = u8"НАГРУЗКА"_cp866;
  static constexpr auto LINES = u8"ЧИСЛО ЛИНИЙ"_cp866;
  WRITECHAR(f, ' ', 12);
  WRITESTRING(f, LOSS, 0);
  WRITECHAR(f, ' ', 10);
  WRITESTRING(f, LOAD, 0);
  WRITECHAR(f, ' ', 7);
  WRITESTRING(f, LINES, 0);
  ENDLINE(f);
}

// One row of entry i.
void WRITEROW(TEXT& f, std::int16_t i) {
  write_summary_row(f, ZP[i], ZA[i], ZV[i]);
}

}  // namespace

void write_summary_head(TEXT& f, std::string_view surname) {
  WRITESURNAMELINE(f, surname);
  WRITEHEADING(f);
}

// A value wider than its field moves the rest of the row to the right.
void write_summary_row(TEXT& f, REAL loss, REAL load, std::int32_t lines) {
  WRITECHAR(f, ' ', 12);
  WRITEREAL(f, loss, 5, 3);
  WRITECHAR(f, ' ', 10);
  WRITEREAL(f, load, 8, 3);
  WRITECHAR(f, ' ', 7);
  WRITEINTEGER(f, lines, 6);
  ENDLINE(f);
}

// Writes the table to f, one statement per line; a stream fault silences the rest through
// INOUTRES, which the summary itself never looks at.
void PRINTSUMMARY(TEXT& f, std::string_view FIO) {
  write_summary_head(f, FIO);
  const std::int16_t last = N;
  for (std::int16_t I = 1; I <= last; ++I) WRITEROW(f, I);
}
