// The dialogue's printed table for rows of `lines`, any number of them: the surname line, the
// heading and one row per answered row, laid out by the summary's own writer (results/).
#pragma once

#include <string>
#include <string_view>

#include "commands/calculation.h"

struct TEXT;

namespace commands {

// The surname as the dialogue takes it from the console: CP866, up to the line end, at most 20
// characters.
std::string summary_surname(std::string_view argument);

// The table's bytes in CP866, as the summary writes them to any stream.
std::string summary_head_bytes(std::string_view surname);
std::string summary_rows_bytes(const Table& table);

// The same to an open stream (the printer LST), statement by statement as the dialogue prints.
void write_summary_head_to(TEXT& f, std::string_view surname);
void write_summary_rows_to(TEXT& f, const Table& table);

}  // namespace commands
