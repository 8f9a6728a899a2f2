// The rows of one call of the Python module, without Python: each row's values as the texts the
// command line is given, planned and checked as one line of an input file is, and answered by
// the calculation of its model (commands/model.h), on the threads asked for. The answers come
// back as the REALs themselves, or as the cells that the command line's rows show.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "numbers/real.h"

namespace python {

// One argument's values, one a row: doubles, whole numbers, or texts as given.
struct Operand {
  std::variant<std::span<const double>, std::span<const std::int64_t>, std::vector<std::string>>
      values;
};

// A row's value as the command line would be given it: a double as its shortest decimal text
// (Python's repr), a whole number as its digits, a text as it is.
std::string text_at(const Operand& operand, std::size_t row);

// The shortest decimal text that reads back as x, laid out as Python's repr lays it out:
// "0.01", "10.0", "1e-05", "1.5e+16", "inf", "nan".
std::string repr_text(double x);

// A REAL as the double of the same value: every REAL is one exactly (a 40-bit significand and
// powers of two from 2^-128 to 2^126).
double real_value(const numbers::REAL& x);

// The REAL of a double that is one, else none: real_value's inverse.
std::optional<numbers::REAL> real_of(double x);

// The names of a question's two values in messages: loss and load, lines and load, lines and
// loss, lines and carried.
std::string_view first_name(commands::Question q);
std::string_view second_name(commands::Question q);

struct Request {
  commands::Question question = commands::Question::lines;
  Operand first;   // lines: losses; loss and load: line counts
  Operand second;  // lines and loss: loads; load: losses
  // The model's value options given, by their names, and its switches that are on.
  std::vector<std::pair<std::string, Operand>> values;
  std::set<std::string, std::less<>> switches;
  commands::TrafficArguments traffic;  // the loads' conversion, for every row
  bool carried = false;                // the carried traffic and the occupancy too
  std::size_t rows = 0;                // every operand has this many values
  unsigned threads = 1;
  bool texts = false;  // the rows' cells instead of their REALs
};

// The first row refused, and the command line's refusal.
struct Refused {
  std::size_t row = 0;
  commands::Refusal refusal;
};

struct Answers {
  // A row without an answer has lines -1 and NaN for the REALs.
  std::vector<std::int64_t> lines;
  std::vector<double> load;       // the load question's answer as read, in the loads' unit
  std::vector<double> blocking;   // at the row's lines and load
  std::vector<double> erlangs;    // under a conversion: the load in Erlangs that it answers at
  std::vector<double> carried;    // with carried: the traffic carried, in the unit of the rows
  std::vector<double> occupancy;  // and that traffic in Erlangs per line
  std::vector<std::string> computed_names;
  std::vector<std::vector<double>> computed;  // each computed column of the model (model.h)
  std::vector<std::uint8_t> reason;           // a row's reason in reasons; 0, "", when answered
  std::vector<std::string> reasons;
  // With texts: the columns of the rows and each column's cells, "" where a row has none.
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> cells;
  std::optional<Refused> refused;  // the rows mean nothing when set
};

Answers answer(const Request& request);

}  // namespace python
