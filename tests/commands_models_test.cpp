// The loss models in the calculations: their options refused or taken by the same value rules,
// their rows and columns in every format, plain Erlang B's rows without retries, and the built
// program's exit codes.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/model.h"
#include "commands/model_calculation.h"
#include "commands/plan.h"
#include "commands/writers.h"
#include "numbers/numtext.h"
#include "tests/run_program.h"

using namespace numbers;

namespace {

using commands::Arguments;
using commands::ModelArguments;
using commands::Plan;
using commands::Question;
using commands::Refusal;

// Both alternatives come back unopened, so a test can look at the refusal of a bad argument or
// take the plan of a good one. The arguments not named here keep their defaults.
std::variant<Plan, Refusal> plan(Question q, std::vector<std::string> first,
                                 std::vector<std::string> second, ModelArguments model) {
  return commands::plan_calculation(Arguments{q, std::move(first), std::move(second), model});
}

// A refusal becomes part of the returned text, so a comparison that fails shows its message;
// std::get on it would throw instead. One thread is the default, and the thread test passes its
// own count.
std::string text_of(Question q, std::vector<std::string> first, std::vector<std::string> second,
                    ModelArguments model, unsigned threads = 1) {
  const auto planned = plan(q, std::move(first), std::move(second), model);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) return "refused: " + refusal->message;
  return commands::write_table(*commands::text_writer(),
                               commands::compute_rows(std::get<Plan>(planned), threads));
}

// The share stays text, so malformed values, percentages and ranges such as "0:50%:0.25" all reach
// the planner's own reading.
ModelArguments recall(std::string r) {
  return ModelArguments{{{"recall", std::move(r)}}, {}};
}

// Calls that wait, with the target the probability of waiting or the share answered in 20 s.
const ModelArguments kQueue{{}, {"queue"}};
// With a service level the first argument of a lines question is the share to be answered in time,
// so the cases below ask for 0.8 here where they ask for 0.2 of kQueue.
const ModelArguments kServiceLevel{{{"service_time", "180"}, {"within", "20"}}, {"queue"}};

// A switch is on by being in the set and off by being absent. To turn on only the time congestion,
// a caller has to pass false for the middle argument.
ModelArguments sources(std::string s, bool per_idle_source = false, bool time = false) {
  ModelArguments model{{{"sources", std::move(s)}}, {}};
  if (per_idle_source) model.switches.emplace("per_idle_source");
  if (time) model.switches.emplace("time_congestion");
  return model;
}

// Each case is refused while planning, before any row is computed. A refused range is named in two
// ways: the recall range 0.5, 0.75, 1 is reported whole as the value with its end in the message,
// while the load range 1:12:1 against 10 sources is reported by its end alone, 12. The hint about
// the percent sign is missing where the value already has one, as in "100%".
TEST(commands_models, RefusalsNameTheValue) {
  const struct {
    Question q;
    std::vector<std::string> first, second;
    ModelArguments model;
    const char *message, *parameter, *value;
    const char* api = nullptr;  // the API's words where they differ, naming its parameters
  } cases[] = {
      {Question::lines,
       {"0.01"},
       {"5"},
       recall("1"),
       "recall '1' must be from 0 up to below 1 (a percentage takes its sign, as in 50%)",
       "recall",
       "1"},
      {Question::lines,
       {"0.01"},
       {"5"},
       recall("-0.1"),
       "recall '-0.1' must be from 0 up to below 1 (a percentage takes its sign, as in 50%)",
       "recall",
       "-0.1"},
      {Question::loss,
       {"5"},
       {"5"},
       recall("100%"),
       "recall '100%' must be from 0 up to below 1",
       "recall",
       "100%"},
      {Question::load,
       {"5"},
       {"0.01"},
       recall("0.5:1:0.25"),
       "recall range '0.5:1:0.25' ends at recall '1', which must be from 0 up to below 1 (a "
       "percentage takes its sign, as in 50%)",
       "recall",
       "0.5:1:0.25"},
      {Question::lines,
       {"0.01"},
       {"5"},
       recall("half"),
       "recall 'half' is not a number (decimals take a point, as in 0.01)",
       "recall",
       "half"},
      {Question::lines,
       {"0.01"},
       {"5"},
       sources("0"),
       "sources '0' must be a whole number from 1 to 1000000",
       "sources",
       "0"},
      {Question::lines,
       {"0.01"},
       {"5"},
       sources("2.5"),
       "sources '2.5' must be a whole number from 1 to 1000000",
       "sources",
       "2.5"},
      {Question::lines,
       {"0.01"},
       {"5"},
       sources("1000001"),
       "sources '1000001' must be a whole number from 1 to 1000000",
       "sources",
       "1000001"},
      {Question::lines,
       {"0.01"},
       {"5"},
       sources("1:3:1"),
       "sources '1:3:1' is one whole number, not a range",
       "sources",
       "1:3:1"},
      {Question::lines,
       {"0.01"},
       {"10"},
       sources("10"),
       "load '10' must be below the 10 sources, the traffic they offer in all (--per-idle-source "
       "takes the traffic of one idle source)",
       "load",
       "10",
       "load '10' must be below the 10 sources, the traffic they offer in all (per_idle_source "
       "takes the traffic of one idle source)"},
      {Question::loss,
       {"5"},
       {"1", "1:12:1", "3"},
       sources("10", false, true),
       "load '12' must be below the 10 sources, the traffic they offer in all (--per-idle-source "
       "takes the traffic of one idle source)",
       "load",
       "12",
       "load '12' must be below the 10 sources, the traffic they offer in all (per_idle_source "
       "takes the traffic of one idle source)"},
      {Question::lines,
       {"0.01"},
       {"5"},
       ModelArguments{{{"recall", "0.5"}, {"sources", "10"}}, {}},
       "--recall and --sources are two models: give one of them",
       "recall",
       "0.5",
       "recall and sources are two models: give one of them"},
      {Question::lines,
       {"0.01"},
       {"5"},
       ModelArguments{{}, {"per_idle_source"}},
       "--per-idle-source goes with --sources only",
       "per_idle_source",
       "",
       "per_idle_source goes with sources only"},
      {Question::load,
       {"5"},
       {"0.01"},
       ModelArguments{{{"recall", "0.5"}}, {"time_congestion"}},
       "--time-congestion goes with --sources only",
       "time_congestion",
       "",
       "time_congestion goes with sources only"},
  };
  // The two wordings are checked from one refusal: the message with the command line's flags, and
  // the API's text with its parameter names.
  for (const auto& c : cases) {
    const auto planned = plan(c.q, c.first, c.second, c.model);
    // This has to stop the test, since std::get on a plan would throw in the next line.
    ASSERT_TRUE(std::holds_alternative<Refusal>(planned)) << c.message;
    const Refusal& refusal = std::get<Refusal>(planned);
    EXPECT_EQ(refusal.message, c.message);
    // A null api in the case means that both wordings must be the same, which holds where the
    // message names no flag.
    EXPECT_EQ(refusal.api_text(), c.api != nullptr ? c.api : c.message);
    EXPECT_EQ(refusal.parameter, c.parameter);
    // A misplaced switch has no value of its own to show, so its cases expect an empty string
    // here, not the word "true" or the flag.
    EXPECT_EQ(refusal.value, c.value);
  }
  // The edges that are taken: a recall just below 1, a load just below S, any load of one idle
  // source, and the load question, whose loads the search keeps below S itself.
  EXPECT_TRUE(
      std::holds_alternative<Plan>(plan(Question::lines, {"0.01"}, {"5"}, recall("99.5%"))));
  // 9.99 Erlangs in all is still below the 10 sources, while the same question with a load of 10
  // is among the refusals above.
  EXPECT_TRUE(
      std::holds_alternative<Plan>(plan(Question::lines, {"0.01"}, {"9.99"}, sources("10"))));
  // Per idle source, 50 is not measured against the number of sources: with no call blocked, ten
  // such sources would offer 10 * 50 / 51, about 9.8 Erlangs, still below 10.
  EXPECT_TRUE(
      std::holds_alternative<Plan>(plan(Question::lines, {"0.01"}, {"50"}, sources("10", true))));
  // Only the planning is checked. One source can never fill 5 lines, but that is a matter for the
  // row's reason and not a ground to refuse the arguments.
  EXPECT_TRUE(std::holds_alternative<Plan>(plan(Question::load, {"5"}, {"0.5"}, sources("1"))));
}

// A model's rows are each a search, dearer than plain Erlang B's: the estimate of the work,
// which the page server's limit reads, says so before any row is computed.
TEST(commands_models, WorkIsEstimatedPerModelRow) {
  // The estimate is read from the plan alone, with no call to compute_rows. The arguments must be
  // valid for the model, as a refusal would make std::get throw.
  const auto passes = [](Question q, std::vector<std::string> first,
                         std::vector<std::string> second, ModelArguments model) {
    return std::get<Plan>(plan(q, std::move(first), std::move(second), model)).estimated_passes();
  };
  for (const Question q : {Question::lines, Question::loss, Question::load}) {
    // The first list holds the target loss for the lines question and line counts for the other
    // two. 100:200:10 makes 11 of them.
    const std::vector<std::string> first{q == Question::lines ? "0.01" : "100:200:10"};
    // The second list holds the target loss for the load question and loads for the others. So the
    // loss question has 11 * 11 = 121 rows, and the other two have 11 each.
    const std::vector<std::string> second{q == Question::load ? "0.01" : "50:150:10"};
    const std::uint64_t plain = passes(q, first, second, {});
    EXPECT_GT(passes(q, first, second, recall("0.5")), plain);
    // The range has six shares, 0 to 0.5, and so six times the rows of the single share. Asking
    // for more than five times leaves room for shares whose rows are estimated cheaper than those
    // at 0.5.
    EXPECT_GT(passes(q, first, second, recall("0:0.5:0.1")),
              5 * passes(q, first, second, recall("0.5")));
    // 1000 sources are well above the largest load of 150, so the same lists are accepted under
    // this model too.
    EXPECT_GT(passes(q, first, second, sources("1000")), plain);
  }
}

// The estimate is of the passes that the rows charge to a budget, within a small factor: the
// finite sources' passes at their cost, the lines of one idle source's traffic those of the
// traffic all the sources offer (near S for a large beta), none beyond S lines.
TEST(commands_models, TheEstimateFollowsTheWork) {
  // The cases cover the three questions for sources, retries and queues. With 300 sources the
  // loads per idle source from 0.5 to 5 stand for about 100 to 250 Erlangs in all, as 300 * 0.5 /
  // 1.5 = 100 and 300 * 5 / 6 = 250 when nothing is blocked. The queue case with a load of 1
  // starts at 2 lines, since a queue settles only while the load is below the lines.
  const struct {
    Question q;
    std::vector<std::string> first, second;
    ModelArguments model;
  } cases[] = {
      {Question::lines, {"0.01"}, {"1000"}, sources("1000000", true)},
      {Question::lines, {"0.01"}, {"0.5:5:0.5"}, sources("300", true)},
      {Question::lines, {"0.01"}, {"10:290:10"}, sources("300")},
      {Question::lines, {"0.01"}, {"75"}, sources("300", false, true)},
      {Question::loss, {"88"}, {"75"}, sources("300")},
      {Question::loss, {"100"}, {"0.4"}, sources("300", true)},
      {Question::load, {"88"}, {"0.01"}, sources("300", false, true)},
      {Question::load, {"88"}, {"0.01"}, sources("300", true)},
      {Question::lines, {"0.01"}, {"1:100:1"}, recall("0.5")},
      {Question::loss, {"1:100:1"}, {"50"}, recall("0.5")},
      {Question::load, {"1:100:1"}, {"0.01"}, recall("0.5")},
      {Question::lines, {"0.2"}, {"1:100:1"}, kQueue},
      {Question::lines, {"0.8"}, {"1:100:1"}, kServiceLevel},
      {Question::loss, {"2:100:1"}, {"1"}, kServiceLevel},
      {Question::load, {"1:100:1"}, {"0.2"}, kQueue},
      {Question::load, {"1:100:1"}, {"0.8"}, kServiceLevel},
  };
  for (const auto& c : cases) {
    const Plan planned = std::get<Plan>(plan(c.q, c.first, c.second, c.model));
    // The budget serves as a counter here: its limit of 2^60 passes is far above what these rows
    // need, so the run is not cut short and spent() gives the whole work.
    commands::Budget budget(std::uint64_t{1} << 60);
    commands::compute_rows(planned, 1, &budget);
    // The estimate may be too low by a factor of 2 at most and too high by a factor of 8 at most.
    // An estimate of 1000 passes, for example, admits from 125 to 2000 passes spent.
    EXPECT_LE(budget.spent(), 2 * planned.estimated_passes()) << c.first[0] << " " << c.second[0];
    EXPECT_GE(8 * budget.spent(), planned.estimated_passes()) << c.first[0] << " " << c.second[0];
  }
}

// The expected tables fix the order of the columns, their widths and the digits shown. The offered
// traffic can be checked by hand as load / (1 - recall * blocking): 5.5 / (1 - 0.25 * 0.0147208) =
// 5.52032. The retries also cost a line there, as 10 lines hold 5.5 Erlangs to 0.03 without them
// and 11 are needed with them.
TEST(commands_models, RowsAndColumns) {
  // Rows come share by share, each with every loss and load.
  EXPECT_EQ(text_of(Question::lines, {"0.03"}, {"5.5", "10"}, recall("0:50%:0.25")),
            "loss  load    lines     blocking  recall      offered  reason\n"
            "0.03   5.5       10    0.0292652       0      5.50000\n"
            "0.03    10       16    0.0223019       0      10.0000\n"
            "0.03   5.5       11    0.0147208    0.25      5.52032\n"
            "0.03    10       16    0.0231177    0.25      10.0581\n"
            "0.03   5.5       11    0.0150398     0.5      5.54167\n"
            "0.03    10       16    0.0240294     0.5      10.1216\n");
  // The share is given as 20% and shown as 0.2. The loss column stays empty because this question
  // has no target, and the answer stands under blocking.
  EXPECT_EQ(text_of(Question::loss, {"1000"}, {"1500"}, recall("20%")),
            "loss  load  lines     blocking  recall      offered  reason\n"
            "      1500   1000     0.385741     0.2      1625.40\n");
  EXPECT_EQ(text_of(Question::lines, {"1%"}, {"75"}, sources("250")),
            "loss  load    lines     blocking  sources  reason\n"
            "0.01    75       88   0.00995089      250\n");
  // The switch changes the blocking but adds no column: 0.0163500 is the share of calls that find
  // all lines busy, 0.0262669 the share of time that all lines are busy. The two differ because
  // the sources that are already busy make no new calls.
  EXPECT_EQ(text_of(Question::loss, {"5"}, {"2"}, sources("10")) +
                text_of(Question::loss, {"5"}, {"2"}, sources("10", false, true)),
            "loss  load  lines     blocking  sources  reason\n"
            "         2      5    0.0163500       10\n"
            "loss  load  lines     blocking  sources  reason\n"
            "         2      5    0.0262669       10\n");
  // The load found is that of one idle source. Over 250 sources, 250 * 0.42690 / (1 + 0.42690 *
  // 0.99) is about 75 Erlangs in all, which agrees with the 88 lines found for 75 above.
  EXPECT_EQ(text_of(Question::load, {"88"}, {"0.01"}, sources("250", true)),
            "loss        load  lines     blocking  sources  reason\n"
            "0.01     0.42690     88   0.00999947      250\n");
  // Rows without an answer keep the model's given column and say why.
  EXPECT_EQ(text_of(Question::loss, {"10"}, {"1E38"}, recall("0.5")),
            "loss  load  lines     blocking  recall      offered  reason\n"
            "      1E38     10                  0.5               overflow of the 48-bit "
            "arithmetic\n");
  // Ten lines give each of the ten sources a line of its own, so no load reaches the target and
  // the load cell stays empty beside the reason.
  EXPECT_EQ(text_of(Question::load, {"10"}, {"0.01"}, sources("10", true)),
            "loss        load  lines     blocking  sources  reason\n"
            "0.01                 10                    10  these lines never block for these "
            "sources: no load is the largest\n");

  // In CSV an empty reason still leaves its comma before the line end. The row agrees with itself:
  // 6.2330 / (1 - 0.5 * 0.0299991) = 6.32792.
  const auto planned = plan(Question::load, {"11"}, {"0.03"}, recall("0.5"));
  const commands::Table table = commands::compute_rows(std::get<Plan>(planned), 1);
  EXPECT_EQ(commands::write_table(*commands::csv_writer(), table),
            "loss,load,lines,blocking,recall,offered,reason\r\n"
            "0.03,6.2330,11,0.0299991,0.5,6.32792,\r\n");
  // In JSON only the lines are a number. The other values are strings, which keep their digits as
  // written, and an empty reason is null.
  const auto counted = plan(Question::lines, {"0.01"}, {"75"}, sources("250"));
  EXPECT_EQ(commands::json_row(commands::compute_rows(std::get<Plan>(counted), 1), 0),
            R"({"loss":"0.01","load":"75","lines":88,"blocking":"0.00995089","sources":"250",)"
            R"("reason":null})");
}

// Without retries the rows are plain Erlang B's, cell for cell, and threads change nothing.
TEST(commands_models, NoRetriesGivesPlainRows) {
  // The ranges start at a load of 0 and include line counts well below the load, so light and
  // overloaded groups are compared in each question that takes them.
  for (const Question q : {Question::lines, Question::loss, Question::load}) {
    const std::vector<std::string> first =
        q == Question::lines ? std::vector<std::string>{"1%"} : std::vector<std::string>{"1:60:7"};
    const std::vector<std::string> second = q == Question::load
                                                ? std::vector<std::string>{"0.5%:5%:0.5%"}
                                                : std::vector<std::string>{"0:60:2.5"};
    const commands::Table plain =
        commands::compute_rows(std::get<Plan>(plan(q, first, second, {})), 1);
    // A share of 0 still selects the retry model, so this goes through that model's calculation,
    // on four threads against the plain run's one.
    const commands::Table none =
        commands::compute_rows(std::get<Plan>(plan(q, first, second, recall("0"))), 4);
    // The loop below indexes both tables by one row number, so unequal counts must end the test
    // here.
    ASSERT_EQ(plain.rows.size(), none.rows.size());
    for (std::size_t row = 0; row < plain.rows.size(); ++row) {
      // Each table looks up the column by name for itself, because recall and offered stand before
      // reason in the second table and move it from index 4 to 6.
      for (const char* name : {"loss", "load", "lines", "blocking", "reason"}) {
        EXPECT_EQ(plain.rows[row][plain.column(name)], none.rows[row][none.column(name)])
            << name << " " << row;
      }
    }
  }
  // 300 rows are enough to be shared out among eight threads, and comparing the whole text also
  // catches rows that come out in another order.
  EXPECT_EQ(text_of(Question::lines, {"0.01"}, {"1:300:1"}, recall("0.5"), 1),
            text_of(Question::lines, {"0.01"}, {"1:300:1"}, recall("0.5"), 8));
}

// The command line, the API and the page find each model and option by its name in the table:
// each name is one model's or one option's only, none is a calculation's own, and each column
// of a model shows one of its values or a computed one.
TEST(commands_models, TheTableNamesEachThingOnce) {
  // The front entry must be the plain model without options, the one that stands when no model
  // option is given.
  const auto table = commands::model_table();
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(table.front(), &commands::plain_model());
  EXPECT_TRUE(table.front()->options.empty());
  std::set<std::string_view> models;
  // These sets start with the names and flags that the calculations use themselves and then grow
  // over all models. A new option therefore fails on a clash with a common name as well as with an
  // option of another model.
  std::set<std::string_view> names{"loss", "load", "lines", "format", "calc", "model", "lang"};
  std::set<std::string_view> flags{"--loss",    "--lines", "--input", "--format",
                                   "--surname", "--jobs",  "--print", "--help"};
  for (const commands::ModelDescriptor* model : table) {
    EXPECT_TRUE(models.insert(model->name).second) << model->name;
    // This stops the test on a null pointer, which the next line dereferences.
    ASSERT_NE(model->calculation, nullptr) << model->name;
    const commands::ModelCalculation& calculation = *model->calculation;
    EXPECT_TRUE(calculation.lines && calculation.loss && calculation.load && calculation.passes)
        << model->name;
    // The switches are collected anew for each model, and the rules further down are checked
    // against them, so the options have to be walked first.
    std::set<std::string_view> switches;
    for (const commands::ModelOption& option : model->options) {
      EXPECT_TRUE(names.insert(option.name).second) << option.name;
      EXPECT_TRUE(flags.insert(option.flag).second) << option.flag;
      EXPECT_TRUE(option.flag.starts_with("--")) << option.flag;
      EXPECT_TRUE(option.help.ends_with('\n')) << option.flag;
      const bool value = option.form == commands::OptionForm::value;
      // An option that takes a value needs a name for it in the help, and an on/off switch must
      // have none.
      EXPECT_EQ(option.value_name.empty(), !value) << option.flag;
      if (!value) switches.insert(option.name);
    }
    // Unlike the options, column names need to differ only within one model, so this set starts
    // again for each, with the five columns that frame a model's own.
    std::set<std::string_view> columns{"loss", "load", "lines", "blocking", "reason"};
    for (const commands::ModelColumn& column : model->columns) {
      EXPECT_TRUE(columns.insert(column.name).second) << column.name;
      // A computed column has no option behind it, so its marker must be caught before it is used
      // as an index.
      if (column.option == commands::kComputed) continue;
      ASSERT_LT(column.option, model->options.size()) << column.name;
      EXPECT_EQ(model->options[column.option].form, commands::OptionForm::value) << column.name;
    }
    for (const commands::ModelRule& rule : model->rules) {
      EXPECT_TRUE(rule.parameter == "loss" || rule.parameter == "load" || rule.parameter == "lines")
          << rule.parameter;
      // A rule may name a switch that lifts it, and that switch must belong to the same model; a
      // misspelt name would otherwise never match.
      EXPECT_TRUE(rule.unless.empty() || switches.contains(rule.unless)) << rule.unless;
    }
  }
}

// Plain Erlang B's loss question answers a row as the recurrence that the `loss` rows of one load
// share, across a window's end and a failed pass too.
TEST(commands_models, PlainLossQuestionIsTheSharedRecurrence) {
  // The same rows are reached in two ways: the table's through compute_rows, the others by calling
  // the model's loss function for one row at a time.
  const commands::ModelCalculation& plain = *commands::plain_model().calculation;
  const auto planned = plan(Question::loss, {"1:60:7", "3"}, {"0:60:2.5", "1E37"}, {});
  const commands::Table table = commands::compute_rows(std::get<Plan>(planned), 2);
  // 1:60:7 gives the 9 values 1, 8 up to 57, and the 3 makes 10; 0:60:2.5 gives 25 loads, and 1E37
  // makes 26.
  ASSERT_EQ(table.rows.size(), 10u * 26u);
  for (const auto& cells : table.rows) {
    // The lines and load cells may be dereferenced without a check, as this question is given both
    // and they are filled in rows without an answer too.
    const std::int32_t lines = std::stoi(*cells[table.column("lines")]);
    const REAL load = TEXTTOREAL(*cells[table.column("load")]).value;
    const commands::ModelRow row = plain.loss({}, lines, load, nullptr);
    const commands::Cell& reason = cells[table.column("reason")];
    EXPECT_EQ(std::string(row.reason), reason.value_or("")) << lines;
    // Only an answered row has a blocking to compare. The table holds text, so the computed number
    // is first written with the same 6 significant digits.
    if (!reason) {
      EXPECT_EQ(std::string(significant_text(row.blocking, 6).view()),
                *cells[table.column("blocking")]);
    }
  }
}

// A model's own columns, on a model of the test's own beside the table: its values as given and
// what it computes, a column that goes with an option only while the option is on, and no
// computed cell in a row without an answer.
commands::ModelRow fixture_row(const commands::ModelValues& model, REAL, REAL load,
                               commands::Budget*) {
  commands::ModelRow row;
  // The rest of the row is still filled in after a reason is set, so the test can tell that the
  // computed values are held back and not merely missing.
  if (load.iszero()) row.reason = "no answer";
  // Index 1 is the place of "more" in the options array below; changing the order there would
  // break this line.
  row.lines = model.on[1] ? 20 : 10;
  // The values are taken by the computed columns in their order, 1 for "first" and 2 for "second".
  row.computed = {INTTOREAL(1), INTTOREAL(2)};
  return row;
}

TEST(commands_models, ColumnsShowAsTheirOptionsAreGiven) {
  static constexpr commands::ModelOption options[] = {
      {.name = "share",
       .flag = "--share",
       .form = commands::OptionForm::value,
       .rule = commands::Kind::share,
       .ranges = false,
       .value_name = "F",
       .help = "a share\n"},
      {.name = "more",
       .flag = "--more",
       .form = commands::OptionForm::on_off,
       .rule = commands::Kind::share,
       .ranges = false,
       .value_name = {},
       .help = "more\n"},
  };
  // The 0 ties "share" to the first option, whose given value it shows. The last 1 ties "second"
  // to the switch "more", so the column appears only while that is on.
  static constexpr commands::ModelColumn columns[] = {
      {"share", 0}, {"first", commands::kComputed}, {"second", commands::kComputed, 1}};
  // Only the lines function is set, so this model can be asked no other question than the
  // Question::lines used below.
  static constexpr commands::ModelCalculation calculation{.lines = fixture_row};
  // The descriptor points to the calculation, and a constexpr object may hold such an address only
  // if the target has static storage, hence the static on each of these.
  static constexpr commands::ModelDescriptor fixture{.name = "fixture",
                                                     .title = "fixture",
                                                     .options = options,
                                                     .columns = columns,
                                                     .examples = {},
                                                     .rules = {},
                                                     .calculation = &calculation};
  const auto share =
      std::get<commands::ValueList>(commands::read_values(commands::Kind::share, "25%", "share"));
  for (const bool more : {false, true}) {
    // The options stand in the order of the array above, each with its values and whether it is
    // on. The share is on in both rounds, and only "more" changes.
    commands::ModelPlan model{&fixture, {{{}, true}, {{}, more}}, std::nullopt};
    model.options[0].values.add(share);
    auto data = std::make_unique<commands::PlanData>();
    data->model = &fixture;
    data->option_widths = {4, 0};
    data->options_on = {true, more};
    std::vector<std::string> names;
    for (const commands::Column& column : Plan(std::move(data)).columns()) {
      names.push_back(column.name);
    }
    std::vector<std::string> expected_names{"loss",  "load",  "lines", "blocking",
                                            "share", "first", "reason"};
    // The extra column goes before reason, which has to stay last.
    if (more) expected_names.insert(expected_names.end() - 1, "second");
    EXPECT_EQ(names, expected_names);
    // The place of reason follows the number of columns, 6 without "second" and 7 with it.
    const commands::Places at{0, 1, 2, 3, 4, names.size() - 1};
    for (const char* load : {"5", "0"}) {
      std::vector<commands::Cell> cells(names.size());
      const commands::Value given{load, TEXTTOREAL(load).value, 0};
      // The same value is passed as target and as load, which does no harm because fixture_row
      // ignores its target. The loss and load cells are expected to stay empty, so filling them is
      // not this function's part.
      commands::compute_model_row(model, Question::lines, 0, given, given, at, cells, nullptr);
      const bool answered = std::string(load) != "0";
      std::vector<commands::Cell> expected(names.size());
      expected[4] = "0.25";
      if (answered) {
        expected[2] = more ? "20" : "10";
        // The fixture leaves its blocking at the default, which shows as a bare "0", while the
        // computed values show 6 significant digits.
        expected[3] = "0";
        expected[5] = "1.00000";
        if (more) expected[6] = "2.00000";
      } else {
        // Without an answer only the given share and the reason remain; lines, blocking and the
        // computed cells must be empty.
        expected.back() = "no answer";
      }
      EXPECT_EQ(cells, expected) << more << " " << load;
    }
  }
}

runner::Result run(std::vector<std::string> args) {
  runner::RunOptions options;
  options.args = std::move(args);
  return runner::run(ERLANG_LINES, "", options);
}

// The program ends with 0 when it has answered, 1 when a row has no answer and 2 when the
// arguments are refused.
TEST(commands_models, ExitCodesOfTheProgram) {
  const runner::Result answered = run({"lines", "--recall", "50%", "3%", "5.5"});
  EXPECT_EQ(answered.exitcode, 0);
  EXPECT_EQ(answered.output,
            "loss  load    lines     blocking  recall      offered  reason\n"
            "0.03   5.5       11    0.0150398     0.5      5.54167\n");
  // Here the values are joined to their flags with "=", while the run above gives them as separate
  // arguments.
  const runner::Result options =
      run({"loss", "--format=csv", "--sources=10", "--time-congestion", "5", "2"});
  EXPECT_EQ(options.exitcode, 0);
  EXPECT_EQ(options.output, "loss,load,lines,blocking,sources,reason\r\n,2,5,0.0262669,10,\r\n");
  // Ten lines for ten sources never block, so the arguments are accepted but the row has no
  // answer.
  EXPECT_EQ(run({"load", "--sources", "10", "--per-idle-source", "10", "0.01"}).exitcode, 1);
  // Each refusal is one line on standard error that names the value, and nothing else.
  const struct {
    std::vector<std::string> args;
    // The text leaves out the program's name and the line end, which the comparison below adds.
    const char* error;
  } refusals[] = {
      {{"lines", "--recall", "1", "0.01", "5"},
       "recall '1' must be from 0 up to below 1 (a percentage takes its sign, as in 50%)"},
      {{"lines", "--recall", "0.5", "--sources", "10", "0.01", "5"},
       "--recall and --sources are two models: give one of them"},
      {{"lines", "--per-idle-source", "0.01", "5"}, "--per-idle-source goes with --sources only"},
      {{"load", "--recall", "0.5", "--time-congestion", "5", "0.01"},
       "--time-congestion goes with --sources only"},
      {{"loss", "--sources", "10", "5", "10"},
       "load '10' must be below the 10 sources, the traffic they offer in all (--per-idle-source "
       "takes the traffic of one idle source)"},
      {{"lines", "--recall", "0.5", "--recall", "0.2", "0.01", "5"},
       "option '--recall' given twice (try erlang-lines lines --help)"},
      {{"lines", "--format", "table", "--sources", "10", "0.01", "5"},
       "--format table is plain Erlang B's; --sources goes with text, csv or json"},
  };
  for (const auto& refused : refusals) {
    const runner::Result r = run(refused.args);
    EXPECT_EQ(r.exitcode, 2) << refused.error;
    EXPECT_EQ(r.output, "") << refused.error;
    // Comparing the whole of standard error also rules out a second line or a usage text after the
    // message.
    EXPECT_EQ(r.error, std::string("erlang-lines: ") + refused.error + "\n");
  }
}

}  // namespace
