// Inside a plan: the values of each argument, a value or a range kept as its three decimals,
// and the groups of rows they make. Shared by the planning, the computation and the tests.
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
#include "commands/traffic.h"
#include "numbers/numtext.h"
#include "numbers/real.h"

namespace commands {

__extension__ typedef unsigned __int128 Wide;

// Whether a kind (model.h) takes a percentage (1% is 0.01), and whether it is a whole count.
constexpr bool takes_percent(Kind kind) {
  return kind == Kind::loss || kind == Kind::share;
}
constexpr bool is_count(Kind kind) {
  return kind == Kind::lines;
}

// A plain decimal digits / 10^scale, exact.
struct Decimal {
  Wide digits = 0;
  int scale = 0;
};

// One value of a row, ready for the calculation.
struct Value {
  std::string text;        // as shown in the rows
  numbers::REAL real{};    // as read by TEXTTOREAL from the text
  std::int32_t count = 0;  // a number of lines

  bool operator==(const Value&) const = default;
};

// What of a value a caller needs: all of it, only its text, or only its count.
enum class Reading { all, text, count };

// FROM + k * STEP for k = 0 .. size - 1, all at one scale.
struct Range {
  Wide from = 0;
  Wide step = 0;
  int scale = 0;
  std::uint64_t size = 0;

  bool operator==(const Range&) const = default;
};

// Single values one after the other, as many as the lines of an input file: each value's text
// as the rows show it, and what was read from it when its line was checked (its REAL, and a
// count's number of lines), so that no row reads the text again. In no order: only the paired
// group of a file's rows holds them, after each row was planned and checked on its own.
// A value's text is found from where the texts of every kMarkStep-th value start and the lengths
// of the values between: a byte and a little a value where an end of its own would take four.
struct Singles {
  static constexpr std::size_t kMarkStep = 32;

  std::string texts;
  // Each value's: a number of at most 64 characters, a percentage's point moved in it.
  std::vector<std::uint8_t> lengths;
  std::vector<std::uint32_t> marks;  // where the text of value k * kMarkStep starts
  std::vector<numbers::REAL> reals;  // six bytes a value
  std::vector<std::int32_t> counts;  // a count's; none for the other kinds
  std::size_t widest = 0;

  std::string_view text(std::uint64_t k) const;

  bool operator==(const Singles&) const = default;
};

// The values of one argument: one value, or a range expanded only when a row needs it, or the
// single values of many rows.
struct ValueList {
  std::variant<Value, Range, Singles> values;

  std::uint64_t size() const;
  Value at(Kind kind, std::uint64_t k, Reading reading = Reading::all) const;
  // The longest text of the values.
  std::size_t widest() const;

  bool operator==(const ValueList&) const = default;
};

// A sequence of value lists, indexed across all their values.
struct ValueSequence {
  std::vector<ValueList> lists;
  std::vector<std::uint64_t> starts;  // the index of each list's first value
  std::uint64_t size = 0;

  void add(ValueList list);
  // Puts a value of the kind, as read, after the others, into the single values that end the
  // sequence.
  void add_single(Kind kind, const Value& value);
  Value at(Kind kind, std::uint64_t i, Reading reading = Reading::all) const;
  std::size_t widest() const;

  bool operator==(const ValueSequence&) const = default;
};

// The loss model of a group's rows: its descriptor (model.h), and each of its options as given,
// in the order of its options.
struct ModelOptionPlan {
  ValueSequence values;  // a value option's values; none when it is not given
  bool on = false;       // a value option given, a switch on
  // The values are a paired group's, one for each pair (a column of an input file), not values
  // that its rows repeat for.
  bool per_row = false;

  bool operator==(const ModelOptionPlan&) const = default;
};

struct ModelPlan {
  const ModelDescriptor* model = &plain_model();
  std::vector<ModelOptionPlan> options;
  // The run's holding time in seconds when its loads are busy-hour calls (--holding): a model of
  // calls that wait measures its waits against it.
  std::optional<numbers::REAL> holding;

  // How many times the first and second values' rows repeat: once for each value of an option
  // that takes a range, the last option's values changing fastest.
  std::uint64_t repeats() const;

  bool operator==(const ModelPlan&) const = default;
};

// Every first value with every second value, first-major; under a model's ranges, all of them
// once for each of the model's values, in the order given. A paired group (the lines of an input
// file) takes the k-th first value with the k-th second value instead, each pair once for each
// of the model's values before the next pair.
struct Group {
  ValueSequence first;
  ValueSequence second;
  ModelPlan model;
  bool paired = false;
  std::uint64_t rows() const {
    return (paired ? first.size : first.size * second.size) * model.repeats();
  }
};

// The columns of an input file that the calculation does not read (a group's name, a site),
// carried through into its rows before their own columns: their names, and the texts of each of
// the file's rows, column by column.
struct FileColumns {
  std::vector<std::string> names;
  std::vector<std::size_t> widths;  // the longest text of each, its name included
  std::string texts;
  std::vector<std::uint32_t> ends;  // where each text ends, row after row

  void add_row(const std::vector<std::string>& row);
  std::string_view at(std::uint64_t row, std::size_t column) const;

  bool operator==(const FileColumns&) const = default;
};

// What a run adds to every row beside its model: the conversion of its loads (whose holding time
// a waiting model takes too) and the columns of the carried traffic.
struct RowExtras {
  Traffic traffic{};
  bool carried = false;

  bool operator==(const RowExtras&) const = default;
};

struct PlanData {
  Question question = Question::lines;
  RowExtras extras{};
  std::vector<Group> groups;
  std::vector<std::uint64_t> starts;  // the first row of each group
  std::uint64_t rows = 0;
  std::uint64_t passes = 0;
  std::size_t first_width = 0;
  std::size_t second_width = 0;
  const ModelDescriptor* model = &plain_model();  // every group's, which the columns follow
  std::vector<std::size_t> option_widths;         // the longest text of each model option
  std::vector<bool> options_on;                   // each model option given or on
  FileColumns file_columns;  // an input file's own columns, by the pair of its one group
  // The holding time or busy-hour share of each pair, when an input file's column gives the
  // conversion's parameter row by row.
  std::vector<numbers::REAL> row_traffic;
};

// The run's extras at a pair of its paired group, with the pair's own conversion parameter.
inline RowExtras extras_at(const PlanData& plan, std::uint64_t pair) {
  RowExtras extras = plan.extras;
  if (pair < plan.row_traffic.size()) {
    Traffic& traffic = extras.traffic;
    (traffic.conversion == Conversion::holding ? traffic.holding_seconds : traffic.share) =
        plan.row_traffic[pair];
  }
  return extras;
}

// The kinds of a question's first and second values.
Kind first_kind(Question q);
Kind second_kind(Question q);

// Reads one argument of the kind, a value or a range; the refusal names the argument by its
// kind, or by the name given (a model's option).
std::variant<ValueList, Refusal> read_values(Kind kind, std::string_view text);
std::variant<ValueList, Refusal> read_values(Kind kind, std::string_view text,
                                             std::string_view name);

// The text of digits / 10^scale without trailing zeros after the point.
std::string decimal_text(Wide digits, int scale);

// "loss '0,01'": a parameter and its value as the messages name them, the value printable and
// cut to a number's length.
std::string named_value(std::string_view name, std::string_view text);

// The plain decimal of a percentage's digits, the point moved two places to the left ("19" is
// "0.19"); empty when the digits are not a plain decimal.
std::optional<std::string> percent_decimal(std::string_view digits);

// Whether a value read for the kind lies within the kind's domain: when not, the rule it breaks
// as a predicate ("must be above 0"), which the caller puts after the value it names. A loss or
// a share of 1 or more hints at the % sign, unless the value was written with one.
std::optional<std::string> domain_problem(Kind kind, const numbers::REAL& value,
                                          bool written_with_percent = false);

// Where a row stands in its plan: the group, the indexes of its first and second values, and
// its repeat under the model's ranges.
struct RowPlace {
  std::size_t group = 0;
  std::uint64_t first = 0;
  std::uint64_t second = 0;
  std::uint64_t repeat = 0;
};
RowPlace place_of(const PlanData& plan, std::uint64_t row);

// Rows whose work is estimated below this many passes, about a millisecond here (some 60,000
// passes a millisecond, their steps included), are computed on the calling thread: starting a
// thread per CPU would cost more than sharing so little saves.
inline constexpr std::uint64_t kSharedPasses = 60'000;

// stream_rows with windows of at most window_rows rows (the recurrences of `loss` start again or
// are carried at each window's start).
bool stream_rows_in_windows(const Plan& plan, unsigned threads, std::uint64_t window_rows,
                            const std::function<bool(Table&&)>& sink, Budget* budget = nullptr);

// An estimate of the passes of one row's calculation, and the runs they come in.
std::uint64_t estimated_row_passes(Question q, const Value& first, const Value& second);
std::uint64_t estimated_row_runs(Question q);

// The model of the arguments, its values read and checked against the rows' values; the
// refusal names the option.
std::variant<ModelPlan, Refusal> plan_model(const ModelArguments& args, Question q,
                                            const ValueSequence& second,
                                            std::optional<numbers::REAL> holding = std::nullopt);

// An estimate of the work of one row under the model, in the passes of a budget: the passes at
// their cost, and a step for each run of them.
std::uint64_t model_row_passes(const ModelPlan& model, Question q, const Value& first,
                               const Value& second);

// The reasons that the models share, word for word.
inline const std::string kReasonTooManyLines =
    "more than " + std::string(numbers::grouped_digits(kMostLines, ',').view()) + " lines";
inline constexpr std::string_view kReasonOverflow = "overflow of the 48-bit arithmetic";

// Whether a model's column shows, each of the model's options given or on as on says.
inline bool column_shown(const ModelColumn& column, const std::vector<bool>& on) {
  return column.with == kAlways || (column.with < on.size() && on[column.with]);
}

// The positions of the columns that a row's calculation fills; the model's own columns that show
// follow blocking, from model on, in their order.
// The run's own columns (erlangs, carried, occupancy) are at the end of the table when they do
// not show.
struct Places {
  std::size_t loss = 0, load = 0, lines = 0, blocking = 0, model = 0, reason = 0;
  std::size_t erlangs = 0, carried = 0, occupancy = 0;
};

// A row's computed cells under its model, one question to it: lines or load, blocking and the
// model's columns, or the reason; under the run's extras, the load in Erlangs, the load
// question's answer in the unit of the question and the carried traffic; pair is the row's in a
// paired group.
// asked is the model's answer to the row's question when it was asked beforehand, as the lines
// of plain Erlang B rows are, side by side (compute.cpp).
struct ModelRow;
void compute_model_row(const ModelPlan& model, Question q, std::uint64_t repeat, const Value& first,
                       const Value& second, const Places& at, std::vector<Cell>& cells,
                       Budget* budget, const RowExtras& extras = {}, std::uint64_t pair = 0,
                       const ModelRow* asked = nullptr);

// The load in Erlangs at which a row's question is asked: its second value, converted under the
// run's extras (none for the load question, whose second value is a loss).
std::optional<numbers::REAL> erlangs_of_row(Question q, numbers::REAL second,
                                            const RowExtras& extras);

// The places of a table's columns.
Places places_of(const Table& table);

// The carried traffic of a row with an answer and its occupancy, in their cells when the run
// shows them: carried Erlangs (in the run's unit) and carried Erlangs per line.
void write_carried(const RowExtras& extras, numbers::REAL carried, std::int32_t lines,
                   const Places& at, std::vector<Cell>& cells);

// The erlangs, carried and occupancy cells that the run shows of a plain Erlang B row with an
// answer, whose blocked calls are lost: its load in Erlangs and its blocking at lines, and
// E(lines - 1) when the recurrence kept it (else a blocking near 1 runs it again).
void write_lost_calls_extras(const RowExtras& extras, numbers::REAL erlangs, numbers::REAL blocking,
                             std::optional<numbers::REAL> before, std::int32_t lines,
                             const Places& at, std::vector<Cell>& cells, Budget* budget);
// What an `offered` calculation refuses beyond each value's own rules: a loss model, a
// conversion other than CCS, the carried traffic's columns, and a carried traffic that its
// lines cannot carry (lines and carried as read, args.second their texts).
std::optional<Refusal> offered_refusal(const Arguments& args, const Traffic& traffic,
                                       const ValueSequence& lines, const ValueSequence& carried);

// An `offered` row's answer as its REALs, which compute_offered_row writes: the reason of a row
// without one, else the offered load's five digits in the run's unit and its value (their
// TEXTTOREAL), its Erlangs, and the blocking there. For callers that hold the values themselves
// (the Python module).
struct OfferedAnswer {
  std::string reason{};
  std::string text{};
  numbers::REAL load{};
  numbers::REAL erlangs{};
  numbers::REAL blocking{};
};
OfferedAnswer answer_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                                 Budget* budget);

// An `offered` row's computed cells: the offered load in the run's unit, its Erlangs under
// --unit ccs, and its blocking, or the reason. The lines are first, the carried traffic second;
// asked is the row's answer when it was searched beforehand.
void compute_offered_row(const Value& first, const Value& second, const Traffic& traffic,
                         const Places& at, std::vector<Cell>& cells, Budget* budget,
                         const OfferedAnswer* asked = nullptr);

}  // namespace commands
