// A row's cells under its model and the run's extras: the load converted into Erlangs before
// the model is asked, the load question's answer searched in the unit of the question, and the
// carried traffic with the occupancy after the model's columns.
#include "commands/model_calculation.h"
#include "erlang/five_digit_load.h"
#include "erlang/offered.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

constexpr int kSixDigits = 6;
constexpr int kFiveDigits = 5;
// Whole calls are searched up to here, where a REAL still holds every whole number.
constexpr std::uint64_t kMostCalls = std::uint64_t{1} << 39;

std::string six_digits(REAL x) {
  return std::string(significant_text(x, kSixDigits).view());
}

std::string whole_text(std::uint64_t n) {
  NumberText text;
  append_digits(text, n);
  return std::string(text.view());
}

// The load question under a conversion: the answer in the unit of the question, whose Erlangs
// the lines take while the next value's they do not (the largest whole number of calls, or the
// largest five-digit value); checked by the model's own lines question, as the load in Erlangs
// is by its search.
struct UnitLoad {
  std::string text;  // the answer as the rows show it
  REAL erlangs{};    // its Erlangs
};

class UnitSearch {
 public:
  UnitSearch(const ModelCalculation& calculation, const ModelValues& values, std::int32_t lines,
             REAL loss, const Traffic& traffic, Budget* budget)
      : calculation_(calculation),
        values_(values),
        lines_(lines),
        loss_(loss),
        traffic_(traffic),
        budget_(budget) {}

  // From the estimate of the answer in Erlangs; empty when not even the smallest value is taken.
  std::optional<UnitLoad> find(REAL estimate_erlangs) {
    const REAL estimate = from_erlangs(traffic_, estimate_erlangs).value_or(REAL::kLargest);
    if (traffic_.conversion == Conversion::holding) return whole_calls(estimate);
    const std::optional<REAL> found = erlang::largest_five_digit_load(
        estimate, [&](REAL value) { return carried(value).has_value(); });
    if (!found) return std::nullopt;
    return UnitLoad{std::string(significant_text(*found, kFiveDigits).view()),
                    *to_erlangs(traffic_, *found)};
  }

 private:
  // The Erlangs of a value when the lines take them.
  std::optional<REAL> carried(REAL value) {
    const std::optional<REAL> erlangs = to_erlangs(traffic_, value);
    if (!erlangs) return std::nullopt;
    const ModelRow row = calculation_.lines(values_, loss_, *erlangs, budget_);
    if (!row.reason.empty() || row.lines > lines_) return std::nullopt;
    return erlangs;
  }

  // The calls as their whole number's text reads.
  std::optional<REAL> carried_calls(std::uint64_t calls) {
    return carried(TEXTTOREAL(whole_text(calls)).value);
  }

  // The largest whole number of calls taken: a gallop from the estimate, then halving.
  std::optional<UnitLoad> whole_calls(REAL estimate) {
    const std::optional<RealWhole> whole = real_integer_part(estimate);
    std::uint64_t start = whole ? std::min(whole->value, kMostCalls) : kMostCalls;
    std::uint64_t yes = 0, no = kMostCalls + 1;
    bool found = false;
    if (carried_calls(start)) {
      yes = start;
      found = true;
      for (std::uint64_t step = 1; yes < kMostCalls; step *= 2) {
        const std::uint64_t probe = std::min(kMostCalls, yes + step);
        if (!carried_calls(probe)) {
          no = probe;
          break;
        }
        yes = probe;
      }
    } else {
      no = start;
      for (std::uint64_t step = 1; no > 0 && !found; step *= 2) {
        const std::uint64_t probe = no > step ? no - step : 0;
        if (carried_calls(probe)) {
          yes = probe;
          found = true;
        } else {
          no = probe;
        }
      }
    }
    if (!found) return std::nullopt;
    while (no - yes > 1) {
      const std::uint64_t probe = yes + (no - yes) / 2;
      (carried_calls(probe) ? yes : no) = probe;
    }
    return UnitLoad{whole_text(yes), *carried_calls(yes)};
  }

  const ModelCalculation& calculation_;
  const ModelValues& values_;
  const std::int32_t lines_;
  const REAL loss_;
  const Traffic& traffic_;
  Budget* const budget_;
};

// The model's columns that show: its values as given, and what it computed when it answered.
void write_model_columns(const ModelDescriptor& descriptor, const ModelValues& values,
                         const ModelRow& row, const Traffic& traffic, const Places& at,
                         std::vector<Cell>& cells) {
  std::size_t place = at.model;
  std::size_t computed = 0;
  for (const ModelColumn& column : descriptor.columns) {
    const bool is_computed = column.option == kComputed;
    const std::size_t index = is_computed ? computed++ : column.option;
    if (!column_shown(column, values.on)) continue;
    Cell& cell = cells[place++];
    if (!is_computed && values.on[index]) {
      cell = values.values[index].text;
    } else if (is_computed && row.reason.empty() && index < row.computed.size()) {
      const std::optional<REAL> value =
          column.traffic ? traffic_in_unit(traffic, row.computed[index]) : row.computed[index];
      if (value) cell = six_digits(*value);
    }
  }
}

// The model's answer to the row's question at a load in Erlangs, and the load it answers at.
struct Answered {
  ModelRow row;
  REAL erlangs{};
};

// asked, when given, is the answer to the question itself, asked beforehand.
Answered ask(const ModelCalculation& calculation, const ModelValues& values, Question q,
             const Value& first, REAL second, const Traffic& traffic, Budget* budget,
             const ModelRow* asked) {
  if (q == Question::lines) {
    return {asked != nullptr ? *asked : calculation.lines(values, first.real, second, budget),
            second};
  }
  if (q == Question::loss) {
    return {asked != nullptr ? *asked : calculation.loss(values, first.count, second, budget),
            second};
  }
  Answered answer{asked != nullptr ? *asked : calculation.load(values, first.count, second, budget),
                  {}};
  if (!answer.row.reason.empty()) return answer;
  answer.erlangs = TEXTTOREAL(answer.row.load).value;
  if (traffic.conversion == Conversion::none) return answer;
  const std::optional<UnitLoad> found =
      UnitSearch(calculation, values, first.count, second, traffic, budget).find(answer.erlangs);
  if (!found) {
    answer.row.reason = "no load of five significant digits from 1.0000E-34 up is carried";
    return answer;
  }
  // The blocking and the model's values at the answer's own Erlangs.
  answer.row = calculation.loss(values, first.count, found->erlangs, budget);
  answer.row.load = found->text;
  answer.erlangs = found->erlangs;
  return answer;
}

}  // namespace

Places places_of(const Table& table) {
  const std::size_t blocking = table.column("blocking");
  return {table.column("loss"),
          table.column("load"),
          table.column("lines"),
          blocking,
          blocking + 1,
          table.column("reason"),
          table.column("erlangs"),
          table.column("carried"),
          table.column("occupancy")};
}

void write_carried(const RowExtras& extras, REAL carried, std::int32_t lines, const Places& at,
                   std::vector<Cell>& cells) {
  if (!extras.carried) return;
  if (const std::optional<REAL> shown = traffic_in_unit(extras.traffic, carried)) {
    cells[at.carried] = six_digits(*shown);
  }
  if (const std::optional<REAL> occupancy = REALDIV(carried, INTTOREAL(lines))) {
    cells[at.occupancy] = six_digits(*occupancy);
  }
}

void write_lost_calls_extras(const RowExtras& extras, REAL erlangs, REAL blocking,
                             std::optional<REAL> before, std::int32_t lines, const Places& at,
                             std::vector<Cell>& cells, Budget* budget) {
  if (extras.traffic.conversion != Conversion::none) cells[at.erlangs] = six_digits(erlangs);
  if (!extras.carried) return;
  std::optional<REAL> carried;
  if (before) {
    const erlang::CarriedAnswer after = erlang::carried_after(erlangs, lines, *before);
    if (after.outcome == erlang::Outcome::answered) carried = after.carried;
  } else {
    carried = erlang::lost_calls_carried(erlangs, lines, blocking, budget);
  }
  if (carried) write_carried(extras, *carried, lines, at, cells);
}

std::optional<REAL> erlangs_of_row(Question q, REAL second, const RowExtras& extras) {
  if (q == Question::load || extras.traffic.conversion == Conversion::none) return second;
  return to_erlangs(extras.traffic, second);
}

RowAnswer answer_model_row(const ModelPlan& model, Question q, std::uint64_t repeat,
                           const Value& first, const Value& second, Budget* budget,
                           const RowExtras& extras, std::uint64_t pair, const ModelRow* asked) {
  const ModelCalculation& calculation = *model.model->calculation;
  RowAnswer answer{values_at(model, repeat, pair)};
  const std::optional<REAL> load = erlangs_of_row(q, second.real, extras);
  if (!load) {
    answer.row.reason = kReasonOverflow;
    return answer;
  }
  Answered found = ask(calculation, answer.values, q, first, *load, extras.traffic, budget, asked);
  answer.row = std::move(found.row);
  answer.erlangs = found.erlangs;
  if (!answer.row.reason.empty() || !extras.carried) return answer;
  const std::int32_t lines = q == Question::lines ? answer.row.lines : first.count;
  answer.carried =
      calculation.carried != nullptr
          ? calculation.carried(answer.values, lines, answer.erlangs, answer.row, budget)
          : erlang::lost_calls_carried(answer.erlangs, lines, answer.row.blocking, budget);
  return answer;
}

void compute_model_row(const ModelPlan& model, Question q, std::uint64_t repeat, const Value& first,
                       const Value& second, const Places& at, std::vector<Cell>& cells,
                       Budget* budget, const RowExtras& extras, std::uint64_t pair,
                       const ModelRow* asked) {
  const RowAnswer answer =
      answer_model_row(model, q, repeat, first, second, budget, extras, pair, asked);
  const ModelRow& row = answer.row;
  write_model_columns(*model.model, answer.values, row, extras.traffic, at, cells);
  if (!row.reason.empty()) {
    cells[at.reason] = std::string(row.reason);
    return;
  }
  if (extras.traffic.conversion != Conversion::none) cells[at.erlangs] = six_digits(answer.erlangs);
  const std::int32_t lines = q == Question::lines ? row.lines : first.count;
  if (q == Question::lines) cells[at.lines] = std::string(INTTOTEXT(row.lines).view());
  if (q == Question::load) cells[at.load] = row.load;
  cells[at.blocking] = six_digits(row.blocking);
  if (answer.carried) write_carried(extras, *answer.carried, lines, at, cells);
}

}  // namespace commands
