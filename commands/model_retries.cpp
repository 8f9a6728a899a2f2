// Retries of blocked calls (extended Erlang B, erlang/retries.h): a share R of the blocked calls
// retries at once, given as a value or a range of shares whose rows come share by share; the
// columns recall and offered, the total offered load a.
#include "commands/model_calculation.h"
#include "erlang/offered.h"
#include "erlang/retries.h"

namespace commands {

using namespace numbers;

namespace {

constexpr std::size_t kRecall = 0;  // the option's place in kOptions

constexpr ModelOption kOptions[] = {
    {.name = "recall",
     .flag = "--recall",
     .form = OptionForm::value,
     .rule = Kind::share,
     .ranges = true,
     .value_name = "R",
     .help = "retries: a share R of the blocked calls retries at once, from\n"
             "0 up to below 1, a number, a percentage (50%) or a range. The\n"
             "load is the first attempts A0; the total offered load a solves\n"
             "a * (1 - R * B(a, N)) = A0, and the blocking is B(a, N), Erlang\n"
             "B at N lines. Columns recall and offered (a). R = 0 is plain\n"
             "Erlang B.\n"},
};

constexpr ModelColumn kColumns[] = {{"recall", kRecall},
                                    {"offered", kComputed, kAlways, /*traffic=*/true}};

constexpr std::string_view kExamples =
    "  erlang-lines lines --recall 50% 3% 5.5     11 lines when half of the blocked calls\n"
    "                                             retry (plain Erlang B: 10)\n"
    "  erlang-lines loss --recall 0.2 1000 1500   a blocking of 0.386 (0.385741) with 20%\n"
    "                                             recall\n";

// Runs of passes of a row for one run of plain Erlang B's row, measured on tables at losses of
// 0.0001 to 0.9: a total offered load solved per count tried.
constexpr QuestionFactors kFactors{.lines = 24, .loss = 12, .load = 4};

erlang::Retries retries_of(const ModelValues& model) {
  return erlang::Retries{model.values[kRecall].real};
}

// The row of an answer, with the total offered load when there is one.
ModelRow with_offered(const erlang::ModelAnswer& answer, Question q) {
  ModelRow row = row_of(answer, q);
  if (answer.answered()) row.computed = {answer.offered};
  return row;
}

ModelRow lines(const ModelValues& model, REAL loss, REAL load, Budget* budget) {
  return with_offered(erlang::retries_lines(retries_of(model), loss, load, budget),
                      Question::lines);
}

ModelRow loss(const ModelValues& model, std::int32_t lines, REAL load, Budget* budget) {
  return with_offered(erlang::retries_loss(retries_of(model), lines, load, budget), Question::loss);
}

ModelRow load(const ModelValues& model, std::int32_t lines, REAL loss, Budget* budget) {
  return with_offered(erlang::retries_load(retries_of(model), lines, loss, budget), Question::load);
}

// a * (1 - B), a the total offered load of the row: the lines meet Erlang B at a, so they carry
// what plain Erlang B's lines carry at a.
std::optional<REAL> carried(const ModelValues&, std::int32_t lines, REAL, const ModelRow& row,
                            Budget* budget) {
  if (row.computed.empty()) return std::nullopt;
  return erlang::lost_calls_carried(row.computed.front(), lines, row.blocking, budget);
}

std::uint64_t passes(const ModelPlan&, Question q, const Value& first, const Value& second) {
  return plain_row_work(q, first, second) * kFactors.of(q);
}

constexpr ModelCalculation kCalculation{.lines = lines,
                                        .loss = loss,
                                        .load = load,
                                        .check = nullptr,
                                        .passes = passes,
                                        .carried = carried};

}  // namespace

extern constinit const ModelDescriptor kRetriesModel{.name = "retries",
                                                     .title = "extended Erlang B",
                                                     .options = kOptions,
                                                     .columns = kColumns,
                                                     .examples = kExamples,
                                                     .rules = {},
                                                     .calculation = &kCalculation};

}  // namespace commands
