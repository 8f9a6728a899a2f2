// The records and fields of a file of trunk groups.
#include "commands/groups_text.h"

#include <algorithm>
#include <array>

namespace commands {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A line whose form is not yet known keeps its comment unless it grows longer than this: a
// header line is short, a comment may run for megabytes.
constexpr std::size_t kLongestHeader = 64 * 1024;

bool is_blank(char c) {
  return static_cast<unsigned char>(c) <= ' ';
}

// The blanks around a field, but for the separator itself.
std::string_view trimmed(std::string_view text, char separator) {
  const auto blank = [&](char c) { return c != separator && (c == ' ' || c == '\t'); };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

// Called from inside the sink while take() is running. take() looks at table_ again for each
// record, so the new form holds from the next line on.
void Records::set_form(char separator) {
  decided_ = true;
  table_ = separator != kBlanks;
}

// Adds text to the pending record, without its comment where the form has comments. A comment may
// run over several pieces, so in_comment_ goes on dropping text until emit() ends the line. In a
// table with a separator '#' is an ordinary character.
void Records::add(std::string_view part) {
  if (in_comment_) return;
  if (decided_ && !table_) {
    const std::size_t hash = part.find('#');
    pending_.append(part.substr(0, hash));
    in_comment_ = hash != std::string_view::npos;
    return;
  }
  pending_.append(part);
  if (!decided_ && pending_.size() > kLongestHeader) {
    const std::size_t hash = pending_.find('#');
    if (hash != std::string::npos) {
      pending_.resize(hash);
      in_comment_ = true;
    }
  }
}

bool Records::emit(const Sink& sink) {
  // A view of pending_, which is cleared after the call, so the sink must copy what it wants to
  // keep.
  std::string_view record = pending_;
  if (first_ && record.starts_with(kByteOrderMark)) record.remove_prefix(kByteOrderMark.size());
  first_ = false;
  if (!record.empty() && record.back() == '\r') record.remove_suffix(1);
  const bool go_on = sink(record, line_);
  line_ += line_ends_ + 1;
  line_ends_ = 0;
  pending_.clear();
  in_comment_ = false;
  return go_on;
}

bool Records::take(std::string_view piece, const Sink& sink) {
  while (!piece.empty()) {
    if (!table_) {
      const std::size_t end = piece.find('\n');
      add(piece.substr(0, end));
      if (end == std::string_view::npos) return true;
      if (!emit(sink)) return false;
      piece.remove_prefix(end + 1);
      continue;
    }
    // In a table a line end inside quotes belongs to the field.
    const std::size_t at = piece.find_first_of("\"\n");
    if (at == std::string_view::npos) {
      add(piece);
      return true;
    }
    if (piece[at] == '"') {
      // A doubled quote inside a field turns this twice and so changes nothing. The flag outlasts
      // the call, which lets a quoted field be split between two pieces.
      in_quotes_ = !in_quotes_;
      add(piece.substr(0, at + 1));
    } else if (in_quotes_) {
      ++line_ends_;
      add(piece.substr(0, at + 1));
    } else {
      add(piece.substr(0, at));
      if (!emit(sink)) return false;
    }
    piece.remove_prefix(at + 1);
  }
  return true;
}

bool Records::finish(const Sink& sink) {
  // A file that closes with a line end leaves nothing pending and gives no extra empty record.
  if (pending_.empty() || (first_ && pending_ == kByteOrderMark)) return true;
  return emit(sink);
}

std::vector<std::string_view> blank_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && is_blank(line[i])) ++i;
    std::size_t j = i;
    while (j < line.size() && !is_blank(line[j])) ++j;
    if (j > i) fields.push_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

std::optional<FieldFault> table_fields(std::string_view record, char separator,
                                       std::vector<std::string>& fields) {
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    const std::size_t number = fields.size() + 1;
    std::size_t end = record.find(separator, i);
    // The separator found may lie inside quotes, so for a quoted field this part serves only to
    // find the opening quote; end is searched for again after the closing one.
    const std::string_view raw = record.substr(i, end == std::string_view::npos ? end : end - i);
    const std::string_view field = trimmed(raw, separator);
    if (!field.starts_with('"')) {
      fields.emplace_back(field);
    } else {
      // A quoted field runs to its closing quote, past separators and line ends.
      std::string text;
      // In "a,b",c with its quotes, reading starts at 1, the closing quote is at 4, the separator
      // after it at 5, and the next field begins at 6. A doubled quote adds one quote to the text
      // and is stepped over whole.
      std::size_t at = static_cast<std::size_t>(field.data() - record.data()) + 1;
      for (;; ++at) {
        if (at >= record.size())
          return FieldFault{number, "a quoted field without its closing quote"};
        if (record[at] != '"') {
          text += record[at];
        } else if (at + 1 < record.size() && record[at + 1] == '"') {
          text += '"';
          ++at;
        } else {
          break;
        }
      }
      end = record.find(separator, at + 1);
      const std::string_view after =
          record.substr(at + 1, end == std::string_view::npos ? end : end - at - 1);
      if (!trimmed(after, separator).empty()) {
        return FieldFault{number, "text after the closing quote of a quoted field"};
      }
      fields.push_back(std::move(text));
    }
    // A separator at the very end leaves one more field to read, an empty one: "1,2," gives three
    // fields.
    if (end == std::string_view::npos) return std::nullopt;
    i = end + 1;
  }
}

char separator_of(std::string_view line) {
  constexpr std::array<char, 3> kSeparators = {'\t', ';', ','};
  std::array<std::size_t, 3> counts{};
  bool quoted = false;
  for (const char c : line) {
    if (c == '"') quoted = !quoted;
    if (quoted) continue;
    for (std::size_t k = 0; k < kSeparators.size(); ++k) counts[k] += c == kSeparators[k];
  }
  // On a tie max_element gives the first, so tab goes before semicolon and semicolon before comma.
  // Separators inside quotes were not counted.
  const auto most = std::max_element(counts.begin(), counts.end());
  return *most == 0 ? kBlanks : kSeparators[static_cast<std::size_t>(most - counts.begin())];
}

bool is_value(std::string_view field) {
  if (field.empty()) return true;
  // The first character is enough to tell a value from a column's name; whether the whole field is
  // a number is left to the check of the row.
  const char c = field.front();
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

}  // namespace commands
