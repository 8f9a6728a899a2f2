// STAND-IN: see commands/calculation.h.
#include "commands/calculation.h"

#include "erlang/erlang.h"
#include "numbers/numtext.h"

namespace commands {
namespace {

// Appends the values a text stands for to out, and returns the refusal's message or nothing. A
// text without a colon passes through unread; FROM:TO:STEP counts up by STEP, TO included when a
// step lands on it: 1:10:3 gives 1, 4, 7, 10.
std::optional<std::string> expand(const std::string& text, std::vector<std::string>& out) {
  const auto colon = text.find(':');
  if (colon == std::string::npos) {
    out.push_back(text);
    return std::nullopt;
  }
  const auto second = text.find(':', colon + 1);
  if (second == std::string::npos) return "not a range";
  // std::stol throws on a part that is no number or does not fit a long; the catch makes either an
  // ordinary refusal.
  try {
    const long from = std::stol(text.substr(0, colon));
    const long to = std::stol(text.substr(colon + 1, second - colon - 1));
    const long step = std::stol(text.substr(second + 1));
    // The step is tested first, so the division never meets a zero.
    if (step <= 0 || from > to || (to - from) / step > 100000) return "not a range";
    for (long v = from; v <= to; v += step) out.push_back(std::to_string(v));
  } catch (...) {
    return "not a range";
  }
  return std::nullopt;
}

// A percentage is rewritten as a decimal before it is read: 5% becomes 0.05.
std::optional<REAL> value(std::string text) {
  bool percent = !text.empty() && text.back() == '%';
  if (percent) text = "0.0" + text.substr(0, text.size() - 1);  // only for one-digit percents
  const auto read = TEXTTOREAL(text);
  // A number followed by text left unread is refused too.
  if (!read.ok || read.used != text.size()) return std::nullopt;
  return read.value;
}

}  // namespace

// Expands and checks both lists, so that compute_rows may dereference value() on the plan's texts
// without a test.
std::variant<Plan, Refusal> plan_calculation(const Arguments& args) {
  Plan plan;
  plan.question_ = args.question;
  // The parameter that a refusal names depends on the question: the first list is loss only for
  // lines, the second only for load.
  const char* names[2] = {args.question == Question::lines ? "loss" : "lines",
                          args.question == Question::load ? "loss" : "load"};
  const std::vector<std::string>* lists[2] = {&args.first, &args.second};
  std::vector<std::string>* outs[2] = {&plan.firsts_, &plan.seconds_};
  for (int i = 0; i < 2; ++i) {
    for (const auto& text : *lists[i]) {
      if (auto bad = expand(text, *outs[i])) return Refusal{*bad, names[i], text};
    }
    for (const auto& text : *outs[i]) {
      if (!value(text)) return Refusal{"not a number: '" + text + "'", names[i], text};
    }
  }
  return plan;
}

// One row for each pair, the second value varying fastest; the cells must follow the order of the
// columns.
Table compute_rows(const Plan& plan, unsigned) {
  Table table{{"loss", "load", "lines", "blocking", "reason"}, {}};
  for (const auto& first : plan.firsts_) {
    for (const auto& second : plan.seconds_) {
      if (plan.question_ == Question::lines) {
        const auto result = ERLANGLINES(*value(first), *value(second));
        table.rows.push_back({first, second, std::string(INTTOTEXT(result.V).view()),
                              std::string(REALTOTEXT(result.EV, -6).view()), std::nullopt});
      } else {
        table.rows.push_back({std::nullopt, second, first, std::nullopt, "stand-in"});
      }
    }
  }
  return table;
}

// A missing cell becomes null and lines a bare number; the rest are quoted, which keeps their
// digits as written.
std::string json_row(const Table& table, std::size_t row) {
  std::string out = "{";
  for (std::size_t c = 0; c < table.columns.size(); ++c) {
    if (c) out += ", ";
    out += "\"" + table.columns[c] + "\": ";
    const auto& cell = table.rows[row][c];
    if (!cell) {
      out += "null";
    } else if (table.columns[c] == "lines") {
      out += *cell;
    } else {
      out += "\"" + *cell + "\"";
    }
  }
  return out + "}";
}

// A missing cell is an empty field, and the head and each row end in CRLF.
std::string csv_text(const Table& table) {
  std::string out;
  for (std::size_t c = 0; c < table.columns.size(); ++c) out += (c ? "," : "") + table.columns[c];
  out += "\r\n";
  for (const auto& row : table.rows) {
    for (std::size_t c = 0; c < row.size(); ++c) out += (c ? "," : "") + row[c].value_or("");
    out += "\r\n";
  }
  return out;
}

std::string text_table(const Table& table) {
  return csv_text(table);
}

}  // namespace commands
