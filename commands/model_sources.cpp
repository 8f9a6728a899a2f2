// Finite sources (Engset, erlang/finite_sources.h): S sources, one whole number, whose load is
// the total traffic they offer (below S) or the traffic of one idle source, and whose blocking is
// the call congestion or the time congestion; the column sources.
#include <algorithm>
#include <string>

#include "commands/model_calculation.h"
#include "erlang/finite_sources.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

// The options' places in kOptions.
constexpr std::size_t kSources = 0, kPerIdleSource = 1, kTimeCongestion = 2;

// The most sources written from their limit.
const std::string kSourcesHelp = "finite sources (Engset): S sources, a whole number from 1 to\n" +
                                 std::string(INTTOTEXT(erlang::kMostSources).view()) +
                                 ". The load is the total traffic the S sources offer,\n"
                                 "below S; the blocking is the call congestion, the share of\n"
                                 "attempts that find every line busy, 0 from S lines on.\n"
                                 "Column sources.\n";

const ModelOption kOptions[] = {
    {.name = "sources",
     .flag = "--sources",
     .form = OptionForm::value,
     .rule = Kind::lines,
     .ranges = false,
     .value_name = "S",
     .help = kSourcesHelp},
    {.name = "per_idle_source",
     .flag = "--per-idle-source",
     .form = OptionForm::on_off,
     .rule = Kind::share,
     .ranges = false,
     .value_name = {},
     .help = "with --sources: the load is the traffic of one idle source\n"
             "(any value from 0 up; load then answers it)\n"},
    {.name = "time_congestion",
     .flag = "--time-congestion",
     .form = OptionForm::on_off,
     .rule = Kind::share,
     .ranges = false,
     .value_name = {},
     .help = "with --sources: the blocking is the share of time every line\n"
             "is busy, above 0 up to S lines and 0 beyond\n"},
};

constexpr ModelColumn kColumns[] = {{"sources", kSources}};

constexpr std::string_view kExamples =
    "  erlang-lines lines --sources 250 1% 75     88 lines for 250 sources offering 75 E\n"
    "  erlang-lines loss --sources 10 5 2         a call congestion of 0.0163500 for 10\n"
    "                                             sources offering 2 E to 5 lines\n";

// The page words the refusal of a load at or above S in the model's terms, unless the load is
// one idle source's.
constexpr ModelRule kRules[] = {{"load", "per_idle_source"}};

constexpr ReasonText kReasons[] = {
    {erlang::ModelReason::any_load,
     "these lines never block for these sources: no load is the largest"},
};

// Runs of passes of a row for one run of plain Erlang B's row, measured on tables at losses of
// 0.0001 to 0.9 and S from 2 to 10^6: with the total traffic a call congestion per count tried,
// the time congestion's load search trying more; with the traffic of one idle source, one
// recurrence per count tried.
constexpr QuestionFactors kFactors{.lines = 40, .loss = 16, .load = 4};
constexpr QuestionFactors kTimeCongestionFactors{.lines = 40, .loss = 16, .load = 10};
constexpr QuestionFactors kIdleSourceFactors{.lines = 1, .loss = 1, .load = 1};

erlang::FiniteSources sources_of(const ModelValues& model) {
  return erlang::FiniteSources{model.values[kSources].count, model.on[kPerIdleSource],
                               model.on[kTimeCongestion]};
}

ModelRow lines(const ModelValues& model, REAL loss, REAL load, Budget* budget) {
  return row_of(erlang::finite_sources_lines(sources_of(model), loss, load, budget),
                Question::lines, kReasons);
}

ModelRow loss(const ModelValues& model, std::int32_t lines, REAL load, Budget* budget) {
  return row_of(erlang::finite_sources_loss(sources_of(model), lines, load, budget), Question::loss,
                kReasons);
}

ModelRow load(const ModelValues& model, std::int32_t lines, REAL loss, Budget* budget) {
  return row_of(erlang::finite_sources_load(sources_of(model), lines, loss, budget), Question::load,
                kReasons);
}

// The largest value of a sequence: each list's last, a range's values growing with k.
std::optional<Value> largest_value(const ValueSequence& values) {
  std::optional<Value> largest;
  for (const ValueList& list : values.lists) {
    Value last = list.at(Kind::load, list.size() - 1);
    if (!largest || REALCMP(last.real, largest->real) > 0) largest = std::move(last);
  }
  return largest;
}

// The sources offer their total traffic only while some of them are idle; the load question
// keeps its loads below S itself.
std::optional<Refusal> check(const ModelPlan& model, Question q, const ValueSequence& second) {
  if (model.options[kPerIdleSource].on || q == Question::load) return std::nullopt;
  const Value sources = model.options[kSources].values.at(Kind::lines, 0);
  const std::optional<Value> largest = largest_value(second);
  if (!largest || REALCMP(largest->real, sources.real) < 0) return std::nullopt;
  return spelled_refusal(
      [&](Spelling spelling) {
        return "load '" + largest->text + "' must be below the " + sources.text +
               " sources, the traffic they offer in all (" +
               std::string(kOptions[kPerIdleSource].*spelling) +
               " takes the traffic of one idle source)";
      },
      "load", largest->text);
}

// S beta / (1 + beta): the traffic that S sources offer in all when one idle source offers beta.
// A beta so large that the product overflows offers S.
REAL offered_by_sources(REAL sources, REAL beta) {
  const std::optional<REAL> busy = REALMUL(sources, beta);
  const std::optional<REAL> share = REALADD(INTTOREAL(1), beta);
  if (!busy || !share) return sources;
  return REALDIV(*busy, *share).value_or(sources);
}

// No recurrence of the sources goes past the S + 1 lines from which they never block. The lines
// they need are those of the total traffic they offer, which for the traffic beta of one idle
// source is S beta / (1 + beta), near S for a large beta.
std::uint64_t passes(const ModelPlan& model, Question q, const Value& first, const Value& second) {
  const Value sources = model.options[kSources].values.at(Kind::lines, 0);
  const bool per_idle_source = model.options[kPerIdleSource].on;
  const std::int32_t most = sources.count + 1;
  Value lines = first;
  lines.count = std::min(first.count, most);
  Value offered = second;
  if (per_idle_source) offered.real = offered_by_sources(sources.real, second.real);
  const std::uint64_t plain =
      q == Question::lines ? std::min<std::uint64_t>(estimated_row_passes(q, first, offered), most)
                           : estimated_row_passes(q, lines, second);
  const QuestionFactors& factors = per_idle_source                     ? kIdleSourceFactors
                                   : model.options[kTimeCongestion].on ? kTimeCongestionFactors
                                                                       : kFactors;
  const std::uint64_t steps = estimated_row_runs(q) * Budget::kStepCost;
  return (plain * erlang::kEngsetPassCost + steps) * factors.of(q);
}

// The mean of the busy lines under the time-congestion distribution, whichever blocking the
// rows show.
std::optional<REAL> carried(const ModelValues& model, std::int32_t lines, REAL load,
                            const ModelRow&, Budget* budget) {
  return erlang::finite_sources_carried(sources_of(model), lines, load, budget);
}

constexpr ModelCalculation kCalculation{.lines = lines,
                                        .loss = loss,
                                        .load = load,
                                        .check = check,
                                        .passes = passes,
                                        .carried = carried};

}  // namespace

extern constinit const ModelDescriptor kSourcesModel{.name = "sources",
                                                     .title = "Engset",
                                                     .options = kOptions,
                                                     .columns = kColumns,
                                                     .examples = kExamples,
                                                     .rules = kRules,
                                                     .calculation = &kCalculation};

}  // namespace commands
