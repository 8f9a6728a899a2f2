// Planning: the arguments checked value by value into groups of rows, whose size and cost are
// known before any row is computed.
#include "commands/plan.h"

#include <algorithm>

#include "commands/model_calculation.h"
#include "erlang/offered.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

// The most rows one plan takes.
constexpr std::uint64_t kMostRows = 1'000'000'000'000;
// More than the longest text of a single value.
constexpr std::size_t kLongestText = 256;

// The integer part of a REAL from 0 up, at most kMostLines.
std::uint64_t whole_part(const REAL& x) {
  if (x.negative()) return 0;
  const std::optional<RealWhole> whole = real_integer_part(x);
  return whole ? std::min<std::uint64_t>(whole->value, kMostLines) : kMostLines;
}

std::uint64_t square_root(std::uint64_t n) {
  std::uint64_t r = 0;
  while ((r + 1) * (r + 1) <= n) ++r;
  return r;
}

// Multiplication that stops at the row limit instead of wrapping.
std::uint64_t capped_product(std::uint64_t a, std::uint64_t b) {
  if (a != 0 && b > kMostRows / a) return kMostRows + 1;
  return a * b;
}

std::variant<ValueSequence, Refusal> read_sequence(Kind kind, const std::vector<std::string>& texts,
                                                   std::string_view name) {
  ValueSequence sequence;
  for (const std::string& text : texts) {
    std::variant<ValueList, Refusal> list = read_values(kind, text, name);
    if (auto* refusal = std::get_if<Refusal>(&list)) return std::move(*refusal);
    sequence.add(std::move(std::get<ValueList>(list)));
  }
  return sequence;
}

const char* first_name(Question q) {
  return q == Question::lines ? "loss" : "lines";
}

const char* second_name(Question q) {
  return q == Question::load ? "loss" : q == Question::offered ? "carried" : "load";
}

// A row's load value in Erlangs under the run's conversion, its text the value as given with
// its Erlangs ("1200 (60 E)"), as a model's check names it; an overflow is the largest load,
// which the rows answer with their reason. Every other value as it is.
Value in_erlangs(const Traffic& traffic, Question q, Value value) {
  if (q == Question::load || traffic.conversion == Conversion::none) return value;
  const std::optional<REAL> erlangs = to_erlangs(traffic, value.real);
  value.real = erlangs.value_or(REAL::kLargest);
  value.text += " (" + std::string(significant_text(value.real, 6).view()) + " E)";
  return value;
}

// The bounds of each list of load values in Erlangs, for a model's checks of the loads.
ValueSequence in_erlangs(const Traffic& traffic, Question q, const ValueSequence& values) {
  if (q == Question::load || traffic.conversion == Conversion::none) return values;
  ValueSequence bounds;
  for (const ValueList& list : values.lists) {
    for (const std::uint64_t k : {std::uint64_t{0}, list.size() - 1}) {
      bounds.add({in_erlangs(traffic, q, list.at(Kind::load, k))});
    }
  }
  return bounds;
}

// The work of a group, from the first and last value of each list: a `loss` group of plain
// Erlang B is one recurrence per load up to its largest count, taken up again at each row's
// count, every other row (a model's `loss` rows too) a search of its own.
std::uint64_t group_passes(Question q, const Group& group, const RowExtras& extras) {
  const Kind fk = first_kind(q);
  const Kind sk = second_kind(q);
  // A load of the rows in Erlangs; the load question in a unit searches once in Erlangs and
  // once more in the unit, and a model's carried traffic costs about one more question.
  const auto load_at = [&](const ValueList& seconds, std::uint64_t k) {
    return in_erlangs(extras.traffic, q, seconds.at(sk, k));
  };
  const std::uint64_t factor =
      (q == Question::load && extras.traffic.conversion != Conversion::none ? 2 : 1) +
      (extras.carried && !group.model.model->calculation->loss_by_recurrence ? 1 : 0);
  if (q == Question::loss && group.model.model->calculation->loss_by_recurrence) {
    std::uint64_t most = 0;
    for (const ValueList& firsts : group.first.lists) {
      most = std::max<std::uint64_t>(
          most, static_cast<std::uint64_t>(
                    std::max(firsts.at(fk, 0).count, firsts.at(fk, firsts.size() - 1).count)));
    }
    return capped_product(group.second.size, most) +
           capped_product(group.rows(), Budget::kStepCost);
  }
  std::uint64_t passes = 0;
  for (const ValueList& firsts : group.first.lists) {
    for (const ValueList& seconds : group.second.lists) {
      const std::uint64_t rows =
          capped_product(firsts.size() * seconds.size(), group.model.repeats());
      const std::uint64_t low =
          model_row_passes(group.model, q, firsts.at(fk, 0), load_at(seconds, 0));
      const std::uint64_t high = model_row_passes(group.model, q, firsts.at(fk, firsts.size() - 1),
                                                  load_at(seconds, seconds.size() - 1));
      passes += capped_product(rows, capped_product((low + high) / 2 + 1, factor));
    }
  }
  return passes;
}

// Whether a sequence is one single value.
bool one_value(const ValueSequence& values) {
  return values.lists.size() == 1 && std::holds_alternative<Value>(values.lists[0].values);
}

// Whether a group of one row of single values can follow the rows of last as a pair of its own:
// the model is the same, and last is such a row too or already a paired group with room left.
bool pairs_with(const Group& last, const Group& row) {
  if (row.paired || !one_value(row.first) || !one_value(row.second) || !(last.model == row.model)) {
    return false;
  }
  if (!last.paired) return one_value(last.first) && one_value(last.second);
  // The texts of the single values are indexed in 32 bits.
  const auto& texts = std::get<Singles>(last.first.lists.back().values).texts;
  const auto& other_texts = std::get<Singles>(last.second.lists.back().values).texts;
  return std::max(texts.size(), other_texts.size()) < (std::uint64_t{1} << 32) - kLongestText;
}

// Puts the row's values after the pairs of last, making last a paired group first if need be.
void add_pair(Question q, Group& last, const Group& row) {
  const auto add = [q](Group& to, const Group& from) {
    to.first.add_single(first_kind(q), std::get<Value>(from.first.lists[0].values));
    to.second.add_single(second_kind(q), std::get<Value>(from.second.lists[0].values));
  };
  if (!last.paired) {
    Group paired{{}, {}, last.model, true};
    add(paired, last);
    last = std::move(paired);
  }
  add(last, row);
}

}  // namespace

std::uint64_t estimated_row_passes(Question q, const Value& first, const Value& second) {
  switch (q) {
    case Question::lines: {
      // A loss that is not tiny needs about the load and a few of its square roots.
      const std::uint64_t load = whole_part(second.real);
      return std::min<std::uint64_t>(load + 4 * square_root(load) + 10, kMostLines);
    }
    case Question::loss:
      return static_cast<std::uint64_t>(first.count);
    case Question::load:
      break;
    case Question::offered:
      return erlang::kOfferedSearchRuns * static_cast<std::uint64_t>(first.count);
  }
  return erlang::kLoadSearchRuns * static_cast<std::uint64_t>(first.count);
}

std::uint64_t estimated_row_runs(Question q) {
  return q == Question::load      ? erlang::kLoadSearchRuns
         : q == Question::offered ? erlang::kOfferedSearchRuns
                                  : 1;
}

std::variant<Plan, Refusal> plan_calculation(const Arguments& args) {
  std::variant<Traffic, Refusal> traffic = read_traffic(args.traffic);
  if (auto* refusal = std::get_if<Refusal>(&traffic)) return std::move(*refusal);
  std::variant<ValueSequence, Refusal> first =
      read_sequence(first_kind(args.question), args.first, first_name(args.question));
  if (auto* refusal = std::get_if<Refusal>(&first)) return std::move(*refusal);
  std::variant<ValueSequence, Refusal> second =
      read_sequence(second_kind(args.question), args.second, second_name(args.question));
  if (auto* refusal = std::get_if<Refusal>(&second)) return std::move(*refusal);
  if (args.question == Question::offered) {
    if (std::optional<Refusal> refusal =
            offered_refusal(args, std::get<Traffic>(traffic), std::get<ValueSequence>(first),
                            std::get<ValueSequence>(second))) {
      return *refusal;
    }
  }
  const RowExtras extras{std::get<Traffic>(traffic), args.carried};
  std::variant<ModelPlan, Refusal> model =
      plan_model(args.model, args.question,
                 in_erlangs(extras.traffic, args.question, std::get<ValueSequence>(second)),
                 extras.traffic.conversion == Conversion::holding
                     ? std::optional<REAL>(extras.traffic.holding_seconds)
                     : std::nullopt);
  if (auto* refusal = std::get_if<Refusal>(&model)) {
    // The value refused as it was given, without the Erlangs that its message adds.
    if (extras.traffic.conversion != Conversion::none) {
      refusal->value = refusal->value.substr(0, refusal->value.find(" ("));
    }
    return std::move(*refusal);
  }
  Group group{std::move(std::get<ValueSequence>(first)), std::move(std::get<ValueSequence>(second)),
              std::move(std::get<ModelPlan>(model))};
  if (group.first.size == 0 || group.second.size == 0) {
    const bool no_first = group.first.size == 0;
    const char* name = no_first ? first_name(args.question) : second_name(args.question);
    return Refusal{std::string("no ") + name + " given", name, ""};
  }
  if (capped_product(capped_product(group.first.size, group.second.size), group.model.repeats()) >
      kMostRows) {
    return Refusal{"more than " + std::to_string(kMostRows) + " rows", first_name(args.question),
                   ""};
  }
  auto data = std::make_unique<PlanData>();
  data->question = args.question;
  data->extras = extras;
  data->rows = group.rows();
  data->passes = group_passes(args.question, group, extras);
  data->first_width = group.first.widest();
  data->second_width = group.second.widest();
  data->model = group.model.model;
  for (const ModelOptionPlan& option : group.model.options) {
    data->option_widths.push_back(option.values.widest());
    data->options_on.push_back(option.on);
  }
  data->starts.push_back(0);
  data->groups.push_back(std::move(group));
  return Plan(std::move(data));
}

Plan::Plan(std::unique_ptr<PlanData> data) : data_(std::move(data)) {}
Plan::Plan(const Plan& other) : data_(std::make_unique<PlanData>(*other.data_)) {}
Plan::Plan(Plan&&) noexcept = default;
Plan& Plan::operator=(const Plan& other) {
  data_ = std::make_unique<PlanData>(*other.data_);
  return *this;
}
Plan& Plan::operator=(Plan&&) noexcept = default;
Plan::~Plan() = default;

Question Plan::question() const {
  return data_->question;
}

std::uint64_t Plan::row_count() const {
  return data_->rows;
}

std::uint64_t Plan::estimated_passes() const {
  return data_->passes;
}

void Plan::append(const Plan& other) {
  for (std::size_t g = 0; g < other.data_->groups.size(); ++g) {
    const Group& group = other.data_->groups[g];
    if (!data_->groups.empty() && pairs_with(data_->groups.back(), group)) {
      add_pair(data_->question, data_->groups.back(), group);
      continue;
    }
    data_->starts.push_back(data_->rows + other.data_->starts[g]);
    data_->groups.push_back(group);
  }
  data_->rows += other.data_->rows;
  data_->passes += other.data_->passes;
  data_->first_width = std::max(data_->first_width, other.data_->first_width);
  data_->second_width = std::max(data_->second_width, other.data_->second_width);
  // The rows of one model: its options' widths the largest, its columns those of either.
  std::vector<std::size_t>& widths = data_->option_widths;
  std::vector<bool>& on = data_->options_on;
  widths.resize(std::max(widths.size(), other.data_->option_widths.size()));
  on.resize(widths.size());
  for (std::size_t i = 0; i < other.data_->option_widths.size(); ++i) {
    widths[i] = std::max(widths[i], other.data_->option_widths[i]);
    on[i] = on[i] || other.data_->options_on[i];
  }
}

RowPlace place_of(const PlanData& plan, std::uint64_t row) {
  const auto after = std::upper_bound(plan.starts.begin(), plan.starts.end(), row);
  const auto g = static_cast<std::size_t>(after - plan.starts.begin()) - 1;
  const std::uint64_t local = row - plan.starts[g];
  const Group& group = plan.groups[g];
  if (group.paired) {
    const std::uint64_t pair = local / group.model.repeats();
    return {g, pair, pair, local % group.model.repeats()};
  }
  const std::uint64_t across = group.second.size;
  const std::uint64_t per_repeat = group.first.size * across;
  const std::uint64_t within = local % per_repeat;
  return {g, within / across, within % across, local / per_repeat};
}

}  // namespace commands
