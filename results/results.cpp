// The result list and the printed summary.
#include "results/results.h"

#include "charset/cp866.h"
#include "textio/textio.h"

namespace results {

using namespace numbers;

using textio::TEXT;

std::int16_t N = 0;
std::array<REAL, 101> ZP{};
std::array<REAL, 101> ZA{};
std::array<std::int16_t, 101> ZV{};

// Sets the count to 0; the slots keep whatever they held and carry no meaning.
void clear_results() {
  N = 0;
}

// Raises the count first, so that the first entry stored is entry 1. A full list takes nothing
// more: the arrays end at entry 100.
void STORERESULT(REAL P, REAL A, std::int16_t V) {
  if (N >= kMaxResults) return;
  N = static_cast<std::int16_t>(N + 1);
  ZA[N] = A;
  ZP[N] = P;
  ZV[N] = V;
}

namespace {

// The surname line: 40 spaces, then the surname as read.
void write_surname_line(TEXT& f, std::string_view FIO) {
  WRITECHAR(f, ' ', 40);
  WRITESTRING(f, FIO, 0);
  ENDLINE(f);
}

// The heading; its words stand one column to the right of the load and count fields.
void write_heading(TEXT& f) {
  static constexpr auto kLoss = u8"ПОТЕРИ"_cp866;
  static constexpr auto kLoad = u8"НАГРУЗКА"_cp866;
  static constexpr auto kLines = u8"ЧИСЛО ЛИНИЙ"_cp866;
  WRITECHAR(f, ' ', 12);
  WRITESTRING(f, kLoss, 0);
  WRITECHAR(f, ' ', 10);
  WRITESTRING(f, kLoad, 0);
  WRITECHAR(f, ' ', 7);
  WRITESTRING(f, kLines, 0);
  ENDLINE(f);
}

// One row of entry i.
void write_row(TEXT& f, std::int16_t i) {
  write_summary_row(f, ZP[i], ZA[i], ZV[i]);
}

}  // namespace

void write_summary_head(TEXT& f, std::string_view surname) {
  write_surname_line(f, surname);
  write_heading(f);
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
  for (std::int16_t I = 1; I <= last; ++I) write_row(f, I);
}

}  // namespace results
