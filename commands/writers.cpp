// The columns of the rows and one writer per format. The writers know nothing of the questions:
// they write whatever columns a table has, in its order.
#include "commands/writers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "charset/utf8.h"
#include "commands/plan.h"

namespace commands {

namespace {

// Widths of the computed columns: "1000000" lines; "1.23457E-07" or "0.000123457" blocking;
// a found load of five digits up to 10^10, "9999900000", or below 10^-4, "1.2345E-05".
constexpr std::size_t kLinesWidth = 7;
constexpr std::size_t kBlockingWidth = 11;
constexpr std::size_t kFoundLoadWidth = 10;
// Between the fields of the text format.
constexpr std::string_view kGap = "  ";

// The width is raised to the name's length so that the header always fits: "reason" asked for with
// 0 gets 6, while "lines" with 7 keeps 7.
Column column(std::string name, CellKind kind, std::size_t width) {
  // Measured before the move on the next line, after which the length of name can no longer be
  // relied on.
  const std::size_t fitted = std::max(width, name.size());
  return Column{std::move(name), kind, fitted};
}

// A count as a JSON number: only its digits and sign reach the output.
bool is_integer_text(std::string_view text) {
  // One leading minus is allowed; "-" alone leaves nothing and fails, and "--5" fails on its
  // second minus.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A field without a comma, quote, CR or LF goes out bare, an empty one included. Otherwise it is
// wrapped in quotes and each inner quote is doubled: a"b becomes "a""b".
std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + '"';
}

void csv_line(std::string& out, const std::vector<std::string_view>& fields) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ',';
    out += csv_field(fields[i]);
  }
  out += "\r\n";
}

// Every column but the last right-aligned in its field; the last, the reason, follows as it is.
void text_line(std::string& out, const std::vector<Column>& columns,
               const std::vector<std::string_view>& fields) {
  // out already holds the earlier lines, so the trim below needs to know where this one begins.
  const std::size_t start = out.size();
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += kGap;
    const bool last = i + 1 == fields.size();
    // Widths count bytes. A longer field is written whole and pushes the rest of its line to the
    // right.
    if (!last && fields[i].size() < columns[i].width) {
      out.append(columns[i].width - fields[i].size(), ' ');
    }
    out += fields[i];
  }
  // An empty last field leaves the gap before it dangling, and this cuts it off. On a line of
  // blanks alone the search runs back to the previous line's LF, or finds nothing, and the line is
  // cut to start instead of eating into earlier output.
  const std::size_t end = out.find_last_not_of(' ');
  out.resize(end == std::string::npos || end < start ? start : end + 1);
  out += '\n';
}

// The views point into the row's own strings, so the row must outlive them. An empty cell and an
// empty string look the same from here on; only the JSON writers, which read the cells themselves,
// tell them apart.
std::vector<std::string_view> cells_of(const std::vector<Cell>& row) {
  std::vector<std::string_view> fields;
  for (const Cell& cell : row)
    fields.push_back(cell ? std::string_view(*cell) : std::string_view());
  return fields;
}

std::vector<std::string_view> names_of(const std::vector<Column>& columns) {
  std::vector<std::string_view> names;
  for (const Column& c : columns) names.push_back(c.name);
  return names;
}

// Padding comes from the columns passed to head and then from each block's own, so the widths must
// agree for the rows to line up under the names.
class TextWriter final : public RowWriter {
 public:
  std::string head(const std::vector<Column>& columns) override {
    std::string out;
    text_line(out, columns, names_of(columns));
    return out;
  }
  std::string rows(const Table& block) override {
    std::string out;
    for (const auto& row : block.rows) text_line(out, block.columns, cells_of(row));
    return out;
  }
};

class CsvWriter final : public RowWriter {
 public:
  std::string head(const std::vector<Column>& columns) override {
    std::string out;
    csv_line(out, names_of(columns));
    return out;
  }
  std::string rows(const Table& block) override {
    std::string out;
    for (const auto& row : block.rows) csv_line(out, cells_of(row));
    return out;
  }
};

class JsonLinesWriter final : public RowWriter {
 public:
  std::string rows(const Table& block) override {
    std::string out;
    for (std::size_t row = 0; row < block.rows.size(); ++row) {
      out += json_row(block, row);
      out += '\n';
    }
    return out;
  }
};

// Keeps state between blocks, so one object serves one document. Blocks of two rows and one row
// give the opening, "a, b", then ", c", then the closing.
class JsonBodyWriter final : public RowWriter {
 public:
  std::string head(const std::vector<Column>&) override { return "{\"rows\": ["; }
  std::string rows(const Table& block) override {
    std::string out;
    for (std::size_t row = 0; row < block.rows.size(); ++row) {
      // The separator goes before a row, not after it, because a block cannot tell whether another
      // follows. An empty block writes nothing and leaves first_ as it was.
      if (!first_) out += ", ";
      first_ = false;
      out += json_row(block, row);
    }
    return out;
  }
  std::string tail() override { return "]}\n"; }

 private:
  bool first_ = true;
};

}  // namespace

// Builds the layout in output order: the file's columns, then the question's. Cells are matched to
// columns by position, so a row must follow the same order.
std::vector<Column> Plan::columns() const {
  const PlanData& p = *data_;
  // What the two widths measure depends on the question: lines and carried for offered, loss and
  // load for lines, lines and loss for load, lines and load otherwise.
  const std::size_t first = p.first_width;
  const std::size_t second = p.second_width;
  const Question q = p.question;
  std::vector<Column> columns;
  for (std::size_t c = 0; c < p.file_columns.names.size(); ++c) {
    columns.push_back(column(p.file_columns.names[c], CellKind::text, p.file_columns.widths[c]));
  }
  // This question has a layout of its own and returns early, without a loss or any model columns.
  if (q == Question::offered) {
    columns.push_back(column("lines", CellKind::count, first));
    columns.push_back(column("carried", CellKind::text, second));
    columns.push_back(column("load", CellKind::text, kFoundLoadWidth));
    // The load in Erlangs beside the load in CCS.
    if (p.extras.traffic.conversion != Conversion::none) {
      columns.push_back(column("erlangs", CellKind::text, kBlockingWidth));
    }
    columns.push_back(column("blocking", CellKind::text, kBlockingWidth));
    columns.push_back(column("reason", CellKind::text, 0));
    return columns;
  }
  columns.push_back(column("loss", CellKind::text,
                           q == Question::lines  ? first
                           : q == Question::load ? second
                                                 : 0));
  columns.push_back(column("load", CellKind::text, q == Question::load ? kFoundLoadWidth : second));
  // The load in Erlangs beside the load as given, in a unit of its own.
  if (p.extras.traffic.conversion != Conversion::none) {
    columns.push_back(column("erlangs", CellKind::text, kBlockingWidth));
  }
  // The count kind lets the JSON writers give the number unquoted; the text columns are quoted
  // even when they hold numbers.
  columns.push_back(column("lines", CellKind::count, q == Question::lines ? kLinesWidth : first));
  columns.push_back(column("blocking", CellKind::text, kBlockingWidth));
  // A model's own: an option's values as given, or a value computed like the blocking.
  for (const ModelColumn& own : p.model->columns) {
    if (!column_shown(own, p.options_on)) continue;
    const bool computed = own.option == kComputed;
    // kComputed stands for no option, so option_widths is indexed only when the column belongs to
    // one.
    columns.push_back(column(std::string(own.name), CellKind::text,
                             computed ? kBlockingWidth : p.option_widths[own.option]));
  }
  if (p.extras.carried) {
    columns.push_back(column("carried", CellKind::text, kBlockingWidth));
    columns.push_back(column("occupancy", CellKind::text, kBlockingWidth));
  }
  // Kept last because text_line leaves the last field unpadded, so a long reason disturbs no other
  // column.
  columns.push_back(column("reason", CellKind::text, 0));
  return columns;
}

// The first match wins. An unknown name gives columns.size(), which the caller must check before
// using it as an index.
std::size_t Table::column(std::string_view name) const {
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (columns[i].name == name) return i;
  }
  return columns.size();
}

// A row is answered when its reason cell is empty; an empty string still counts as a reason.
// Without a reason column every row is answered, and the first test keeps the index in range.
bool Table::answered(std::size_t row) const {
  const std::size_t reason = column("reason");
  return reason >= columns.size() || !rows[row][reason].has_value();
}

std::string json_string(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  while (!bytes.empty()) {
    // Unsigned, since a plain char may be negative for bytes from 0x80 up and would then pass the
    // c < 0x20 test.
    const auto c = static_cast<unsigned char>(bytes.front());
    const charset::Utf8Step step = charset::utf8_step(bytes);
    if (step.kind != charset::Utf8Kind::character) {
      out += charset::kReplacement;
      // Only one byte is dropped, so decoding resumes at the very next one and a good character
      // after a bad byte is kept.
      bytes.remove_prefix(1);
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      out += "\\u00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      // A character of several bytes is copied whole; its first byte is above 0x7F, so it matches
      // none of the escapes.
      out.append(bytes.substr(0, step.length));
    }
    bytes.remove_prefix(step.length);
  }
  return out + '"';
}

// The row must hold a cell for each column, as both are read with the same index.
std::string json_row(const Table& table, std::size_t row) {
  std::string out = "{";
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (i > 0) out += ',';
    out += json_string(table.columns[i].name);
    out += ':';
    const Cell& cell = table.rows[row][i];
    if (!cell) {
      out += "null";
    } else if (table.columns[i].kind == CellKind::count && is_integer_text(*cell)) {
      out += *cell;
    } else {
      // A count cell whose text is not a plain integer, such as "1e6", also ends here and is
      // quoted.
      out += json_string(*cell);
    }
  }
  return out + '}';
}

// The match is exact and case-sensitive: "csv" is found, "CSV" gives none.
std::optional<Format> format_named(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, Format>, 4> kNames = {{
      {"text", Format::text},
      {"csv", Format::csv},
      {"json", Format::json},
      {"table", Format::table},
  }};
  for (const auto& [known, format] : kNames) {
    if (known == name) return format;
  }
  return std::nullopt;
}

// Empty by default, so a format without a head, such as JSON Lines, need not override it and
// write_table can call it regardless.
std::string RowWriter::head(const std::vector<Column>&) {
  return {};
}

std::string RowWriter::tail() {
  return {};
}

// The writer should be a fresh one: a JSON body writer that has already written rows would start
// this table with a comma.
std::string write_table(RowWriter& writer, const Table& table) {
  std::string out = writer.head(table.columns);
  out += writer.rows(table);
  return out + writer.tail();
}

std::unique_ptr<RowWriter> text_writer() {
  return std::make_unique<TextWriter>();
}

std::unique_ptr<RowWriter> csv_writer() {
  return std::make_unique<CsvWriter>();
}

std::unique_ptr<RowWriter> json_lines_writer() {
  return std::make_unique<JsonLinesWriter>();
}

std::unique_ptr<RowWriter> json_body_writer() {
  return std::make_unique<JsonBodyWriter>();
}

}  // namespace commands
