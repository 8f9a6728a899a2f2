// Inside the groups reader (groups.h): a file's bytes cut into records and each record into its
// fields, in either form: blanks between two values with # comments, or a table's separator
// with quoted fields. Shared by the reader and its tests.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/model.h"

namespace commands {

// A table's separator; kBlanks for the form of two values a line.
inline constexpr char kBlanks = '\0';

// The records of a file piece by piece: each line without its line end (LF or CR LF) and the
// number of the line it starts on; in a table a quoted field may hold line ends, and in the
// form of blanks a # starts a comment, which is not kept. A UTF-8 byte order mark before the
// first record is dropped. Until the form is set, a line is a record and a comment is kept
// unless the line grows long past it.
class Records {
 public:
  using Sink = std::function<bool(std::string_view record, std::uint64_t line)>;

  // Hands each record that the piece ends to sink; false as soon as sink returns false.
  bool take(std::string_view piece, const Sink& sink);
  // The last record, when the file does not end with a line end.
  bool finish(const Sink& sink);
  // The form of the records after the one being handed over.
  void set_form(char separator);
  // A quoted field still open at the end of the file.
  bool open_quote() const { return in_quotes_; }

 private:
  bool emit(const Sink& sink);
  void add(std::string_view part);

  std::string pending_;
  bool decided_ = false;
  bool table_ = false;
  bool in_quotes_ = false;
  bool in_comment_ = false;
  bool first_ = true;
  std::uint64_t line_ = 1;       // the line the pending record starts on
  std::uint64_t line_ends_ = 0;  // line ends inside the pending record's quotes
};

// The fields of a line of the form of blanks: what blanks separate (a comment already gone).
std::vector<std::string_view> blank_fields(std::string_view line);

// A field refused: its number from 1 and why.
struct FieldFault {
  std::size_t field = 0;
  std::string message;
};

// The fields of a table's record into fields, quotes undone ("" inside quotes is one ") and
// the blanks around a field dropped; the fault of a malformed quoted field.
std::optional<FieldFault> table_fields(std::string_view record, char separator,
                                       std::vector<std::string>& fields);

// The separator of a table from its header line: the most frequent of tab, semicolon and comma
// outside quotes (in that order when as frequent); kBlanks when it holds none of them.
char separator_of(std::string_view line);

// Whether a field of a first line is a value rather than a column's name: it starts as a number
// does (a digit, a sign or a point), whether it reads as one or not, or it is empty.
bool is_value(std::string_view field);

// A column that gives a value row by row beyond the question's two: a model's option (its place
// among its model's options) or a conversion's parameter.
struct OptionColumn {
  std::size_t field = 0;
  std::string_view name;
  std::size_t place = 0;
};

// The roles of a header's columns, by field from 0.
struct TableColumns {
  Question question = Question::lines;
  std::size_t count = 2;              // the header's fields up to the last named one
  std::size_t first = 0, second = 1;  // the question's two values
  std::vector<OptionColumn> options{};
  std::optional<OptionColumn> conversion{};
  // The file's own columns, carried into the rows (a conversion's parameter among them).
  std::vector<std::size_t> own{};
  std::vector<std::string> own_names{};
};

// The roles of the header's fields for the question (none: the one its columns name) under the
// run's model and conversion; a refused header's fault, whose field is 0 when it is the whole
// header's.
std::variant<TableColumns, FieldFault> columns_of(const std::vector<std::string>& fields,
                                                  std::optional<Question> question,
                                                  const ModelArguments& model,
                                                  const TrafficArguments& traffic);

// A kind's name as a column and a message name it, and a question's.
std::string_view value_name(Kind kind);
std::string_view question_name(Question q);
// The names of a question's first and second values as columns: offered's second is its
// carried traffic, read as a load.
std::string_view first_value_name(Question q);
std::string_view second_value_name(Question q);

}  // namespace commands
