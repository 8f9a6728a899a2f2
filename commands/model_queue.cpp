// Calls that wait (Erlang C, erlang/queue.h), chosen by the switch --queue: the target of lines
// and load is the probability of waiting, or with --within the share of calls answered within
// T; the columns waiting, mean_wait and mean_wait_waiting, and service_level with --within.
// The waits are in holding times, or in seconds with the mean holding time of the run's busy-hour
// calls (--holding) or of --service-time.
#include "commands/model_calculation.h"
#include "erlang/queue.h"

namespace commands {

using namespace numbers;

namespace {

// The options' places in kOptions, after the switch that chooses the model.
constexpr std::size_t kWithin = 1, kServiceTime = 2;

constexpr ModelOption kOptions[] = {
    {.name = "queue",
     .flag = "--queue",
     .form = OptionForm::on_off,
     .rule = Kind::share,
     .ranges = false,
     .value_name = {},
     .help = "calls that wait (Erlang C): a call that finds every line busy\n"
             "waits as long as it takes, calls are served in the order they\n"
             "came, holding times are exponential. The loss is the target:\n"
             "lines answers the smallest N whose probability of waiting\n"
             "C = N B / (N - A (1 - B)) is below it, B Erlang B at N lines;\n"
             "loss answers C at N lines, load the largest load N lines take.\n"
             "A load must stay below the lines. Columns waiting (C),\n"
             "mean_wait (W = C h / (N - A), over all calls) and\n"
             "mean_wait_waiting (h / (N - A)), in mean holding times h, or\n"
             "in seconds with --holding TIME or --service-time TIME.\n"},
    {.name = "within",
     .flag = "--within",
     .form = OptionForm::value,
     .rule = Kind::time,
     .ranges = false,
     .value_name = "T",
     .help = "with --queue and a holding time (--holding or --service-time):\n"
             "the target is the share of calls answered within T (80%), the\n"
             "service level SL = 1 - C e^(-(N - A) T / h), lines the smallest\n"
             "N that meets it. T in seconds, or with m or h after it (20, 20s,\n"
             "0.5m). Column service_level.\n"},
    {.name = "service_time",
     .flag = "--service-time",
     .form = OptionForm::value,
     .rule = Kind::time,
     .ranges = false,
     .value_name = "TIME",
     .help = "with --queue, without --holding: the mean holding time h\n"
             "(180, 3m); the loads stay in Erlangs, the waits are in seconds\n"},
};

constexpr ModelColumn kColumns[] = {{"waiting", kComputed},
                                    {"mean_wait", kComputed},
                                    {"mean_wait_waiting", kComputed},
                                    {"service_level", kComputed, kWithin}};

constexpr std::string_view kExamples =
    "  erlang-lines loss --queue --service-time 180 --within 20 14 10\n"
    "                                             10 E on 14 lines: a call waits with\n"
    "                                             0.174132, 0.888350 of them are answered\n"
    "                                             within 20 s, the mean wait is 7.83594 s\n"
    "  erlang-lines lines --queue --holding 180 --within 20 80% 200\n"
    "                                             14 lines answer 80% of 200 busy-hour calls\n"
    "                                             of 180 s within 20 s (13 lines: 0.795595)\n";

constexpr ReasonText kReasons[] = {
    {erlang::ModelReason::overloaded,
     "the load is not below the lines: calls would queue without end"},
};

// Runs of passes of a row for one run of plain Erlang B's row: the waits at each count above
// the load, and for the load question a longer search from a rougher start.
constexpr QuestionFactors kFactors{.lines = 2, .loss = 1, .load = 2};

erlang::Queue queue_of(const ModelValues& model) {
  erlang::Queue queue;
  if (model.holding) queue.holding = *model.holding;
  if (model.on[kServiceTime]) queue.holding = model.values[kServiceTime].real;
  if (model.on[kWithin]) queue.within = model.values[kWithin].real;
  return queue;
}

// The row of an answer with the waits when there are some.
ModelRow with_waits(const erlang::QueueAnswer& answer, Question q) {
  ModelRow row = row_of(answer.row, q, kReasons);
  if (answer.row.answered()) {
    row.computed = {answer.waiting, answer.mean_wait, answer.mean_wait_waiting,
                    answer.service_level};
  }
  return row;
}

ModelRow lines(const ModelValues& model, REAL target, REAL load, Budget* budget) {
  return with_waits(erlang::queue_lines(queue_of(model), target, load, budget), Question::lines);
}

ModelRow loss(const ModelValues& model, std::int32_t lines, REAL load, Budget* budget) {
  return with_waits(erlang::queue_loss(queue_of(model), lines, load, budget), Question::loss);
}

ModelRow load(const ModelValues& model, std::int32_t lines, REAL target, Budget* budget) {
  return with_waits(erlang::queue_load(queue_of(model), lines, target, budget), Question::load);
}

// The waits have one holding time, the run's calls' or their own; a service level needs one.
std::optional<Refusal> check(const ModelPlan& model, Question, const ValueSequence&) {
  const ModelOptionPlan& service_time = model.options[kServiceTime];
  if (service_time.on && model.holding) {
    const Value given = service_time.values.at(Kind::time, 0);
    return spelled_refusal(
        [&](Spelling spelling) {
          const bool flags = spelling == &ModelOption::flag;
          return std::string(flags ? "--holding" : "holding") + " and " +
                 std::string(kOptions[kServiceTime].*spelling) +
                 " both give the mean holding time: give one of them";
        },
        std::string(kOptions[kServiceTime].name), given.text);
  }
  if (!model.options[kWithin].on || service_time.on || model.holding) return std::nullopt;
  const Value within = model.options[kWithin].values.at(Kind::time, 0);
  return spelled_refusal(
      [&](Spelling spelling) {
        const bool flags = spelling == &ModelOption::flag;
        return std::string(kOptions[kWithin].*spelling) + " '" + within.text +
               "' needs the mean holding time that the waits are measured against: give " +
               (flags ? "--holding" : "holding") + " or " +
               std::string(kOptions[kServiceTime].*spelling);
      },
      std::string(kOptions[kWithin].name), within.text);
}

std::uint64_t passes(const ModelPlan&, Question q, const Value& first, const Value& second) {
  return plain_row_work(q, first, second) * kFactors.of(q);
}

// Every call waits until it is served: the lines carry all of the load.
std::optional<REAL> carried(const ModelValues&, std::int32_t, REAL load, const ModelRow&, Budget*) {
  return load;
}

constexpr ModelCalculation kCalculation{.lines = lines,
                                        .loss = loss,
                                        .load = load,
                                        .check = check,
                                        .passes = passes,
                                        .carried = carried};

}  // namespace

extern constinit const ModelDescriptor kQueueModel{.name = "queue",
                                                   .title = "Erlang C",
                                                   .options = kOptions,
                                                   .columns = kColumns,
                                                   .examples = kExamples,
                                                   .rules = {},
                                                   .calculation = &kCalculation};

}  // namespace commands
