// The rows written out: one format enumeration, one writer per format and one JSON escaper,
// shared by the command line and the page server, which differ only in the writer they pick.
// A writer takes the rows a block at a time as they are computed and gives the bytes of each
// part: a head before the first row, the rows, a tail after the last. The writers know nothing
// of the questions: they write whatever columns a table has, in its order.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/calculation.h"

namespace commands {

// The formats by the names the command line's --format and the API's format= take. table is the
// dialogue's printed table, whose writer is the command line's own (commands/summary.h).
enum class Format { text, csv, json, table };

// The format of that name, or none.
std::optional<Format> format_named(std::string_view name);

class RowWriter {
 public:
  virtual ~RowWriter() = default;
  // Before the first row; columns are those of every block that follows.
  virtual std::string head(const std::vector<Column>& columns);
  // One block of rows; the blocks come in the order of the rows.
  virtual std::string rows(const Table& block) = 0;
  // After the last row.
  virtual std::string tail();
  // Whether the bytes are CP866 text, which a UTF-8 terminal is given as UTF-8; the bytes of
  // the other writers are the cells' own, UTF-8 as given.
  virtual bool cp866() const { return false; }
};

// A line of the column names, then each row, each column but the reason right-aligned in its
// field; LF.
std::unique_ptr<RowWriter> text_writer();
// A line of the column names, then the rows, quoted where a field needs it; CRLF.
std::unique_ptr<RowWriter> csv_writer();
// JSON Lines: one object per row, each on its line; no head, no tail.
std::unique_ptr<RowWriter> json_lines_writer();
// One JSON document, the API's body: {"rows": [object, object]} and LF.
std::unique_ptr<RowWriter> json_body_writer();

// A whole table through a writer: head, rows and tail.
std::string write_table(RowWriter& writer, const Table& table);

// One row as a JSON object, no line end: the column names as keys, a count as a number, an
// empty cell as null, every other cell as a string.
std::string json_row(const Table& table, std::size_t row);

// bytes as a JSON string, quotes included: quote, backslash, control characters and DEL
// escaped, and a byte that is not UTF-8 as "?", as the messages show a value, so that the text
// is valid JSON whatever it holds.
std::string json_string(std::string_view bytes);

}  // namespace commands
