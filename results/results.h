// The result list (the calculations the user chose to remember) and the printed summary, the
// table of those results under the user's surname on the printer LST.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "numbers/real.h"

namespace textio {
struct TEXT;
}  // namespace textio

namespace results {

inline constexpr std::int16_t kMaxResults = 100;

extern std::int16_t N;                     // stored entries, 0..100
extern std::array<numbers::REAL, 101> ZP;  // entry i at index i, from 1
extern std::array<numbers::REAL, 101> ZA;
extern std::array<std::int16_t, 101> ZV;

// Empties the list.
void clear_results();
// Appends loss P, load A and count V as the next entry; a full list (N is kMaxResults) is left
// as it is.
void STORERESULT(numbers::REAL P, numbers::REAL A, std::int16_t V);
// Writes the surname line, the heading and one row per entry to the stream f (LST, or the
// console when the printer has failed).
void PRINTSUMMARY(textio::TEXT& f, std::string_view FIO);

// The parts of the summary, for tables of any length: the surname line with the heading, and
// one row.
void write_summary_head(textio::TEXT& f, std::string_view surname);
void write_summary_row(textio::TEXT& f, numbers::REAL loss, numbers::REAL load, std::int32_t lines);

}  // namespace results
