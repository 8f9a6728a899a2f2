// Calculations of the Erlang loss formula outside the dialogue: the number of lines for a loss
// and a load, the loss of a number of lines, the largest load a number of lines takes, and the
// load offered to a number of lines that carry a measured traffic. The
// command line and the page server both go through here, so they cannot disagree: the values
// come in as text, are checked into a plan, computed into a table of rows, and the table is
// written by one writer per format (commands/writers.h); the calculation never knows the format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "erlang/budget.h"
#include "erlang/search.h"

namespace commands {

enum class Question { lines, loss, load, offered };

// The most line counts a calculation takes, the search's own, and the most threads.
using erlang::kMostLines;
inline constexpr unsigned kMostThreads = 1024;

// The options of a loss model as given, by their names (model.h): the text of each value, and
// the switches that are on. Plain Erlang B unless a model's first option is given.
struct ModelArguments {
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> switches;
};

// The conversion options of a run as given (commands/traffic.h), each empty when not given:
// the holding time of the calls, the busy hour's share of a day's minutes, the unit ("ccs" or
// "erlangs").
struct TrafficArguments {
  std::optional<std::string> holding;
  std::optional<std::string> busy_hour_share;
  std::optional<std::string> unit;
};

// One calculation's values as text, exactly as the command line (or a query string) gives them.
// Each value may be a range FROM:TO:STEP.
struct Arguments {
  Question question = Question::lines;
  std::vector<std::string> first;   // lines: losses; loss/load/offered: line counts
  std::vector<std::string> second;  // lines/loss: loads; load: losses; offered: carried traffic
  ModelArguments model{};
  TrafficArguments traffic{};
  bool carried = false;  // the columns carried and occupancy
};

// A value refused: the English message the command line prints (without the program-name
// prefix and newline), which parameter ("loss", "load", "lines"), and the value as given.
struct Refusal {
  std::string message;
  std::string parameter;
  std::string value;
  // The same words naming the API's parameters (per_idle_source) where the message names the
  // command line's options (--per-idle-source); empty when both sides say the same.
  std::string api_message{};

  // The words that the API answers with.
  const std::string& api_text() const { return api_message.empty() ? message : api_message; }
};

// How a column's cells are written where the formats differ: a count is a JSON number, all
// else a JSON string.
enum class CellKind { text, count };

struct Column {
  std::string name;
  CellKind kind = CellKind::text;
  std::size_t width = 0;  // the text format's field: wider cells push the rest of the row right
};

// A cell's text; empty when the row has no value there.
using Cell = std::optional<std::string>;

// Rows of cells, one cell per column in the order of the columns: loss, load, lines, blocking,
// the model's own columns (model.h) and reason.
struct Table {
  std::vector<Column> columns;
  std::vector<std::vector<Cell>> rows;

  // The position of the named column, or columns.size() when there is none.
  std::size_t column(std::string_view name) const;
  // Whether the row has an answer: its reason is empty.
  bool answered(std::size_t row) const;
};

struct PlanData;

// Checked and parsed but not expanded: ranges are kept with their counts, so the size of the
// work is known before any of it is done.
class Plan {
 public:
  explicit Plan(std::unique_ptr<PlanData> data);
  Plan(const Plan& other);
  Plan(Plan&&) noexcept;
  Plan& operator=(const Plan& other);
  Plan& operator=(Plan&&) noexcept;
  ~Plan();

  Question question() const;
  std::uint64_t row_count() const;         // without expanding the ranges
  std::uint64_t estimated_passes() const;  // recurrence passes the rows will take, estimated
  // The columns of the rows, with the text widths that fit every row of the plan.
  std::vector<Column> columns() const;
  // Puts the rows of another plan of the same question after these (one per line of an input
  // file, for instance).
  void append(const Plan& other);

  const PlanData& data() const { return *data_; }

 private:
  std::unique_ptr<PlanData> data_;
};

std::variant<Plan, Refusal> plan_calculation(const Arguments& args);

// The passes a calculation may take, charged as it goes, and its stop from outside. The command
// line computes without one.
using Budget = erlang::Budget;

// The rows, in order; threads = 1..1024. With a budget that ends on the way, some of them: the
// rows then mean nothing.
Table compute_rows(const Plan& plan, unsigned threads, Budget* budget = nullptr);

// The same rows, handed to sink in order a block at a time, each block a table with all the
// columns, while later rows are still being computed. Returns false when sink returned false or
// the budget ended: the computation then stops, and the rows of the block it was computing are
// not handed over.
bool stream_rows(const Plan& plan, unsigned threads, const std::function<bool(Table&&)>& sink,
                 Budget* budget = nullptr);

}  // namespace commands
