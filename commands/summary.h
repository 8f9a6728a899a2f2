// The dialogue's printed table for rows of `lines`, any number of them: the surname line, the
// heading and one row per answered row, laid out by the summary's own writer (results/).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/writers.h"

namespace textio {
struct TEXT;
}  // namespace textio

namespace commands {

// The surname as the dialogue takes it from the console: CP866, up to the line end, at most 20
// characters.
std::string summary_surname(std::string_view argument);

// The writer of the format table. Without a printer its bytes are the table in CP866, as the
// summary writes it to any stream; given the printer's open stream, it writes its statements
// there, statement by statement as the dialogue prints, and gives no bytes.
std::unique_ptr<RowWriter> summary_writer(std::string_view surname, textio::TEXT* printer);

}  // namespace commands
