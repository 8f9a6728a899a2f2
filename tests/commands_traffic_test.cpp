// Measured traffic in the calculations: the holding time and the busy hour's share as read, the
// conversions' refusals in both spellings, the rows against an independent reference, the load
// answer in the unit of the question checked against its neighbour, and the carried traffic.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/plan.h"
#include "commands/traffic.h"
#include "erlang/offered.h"
#include "numbers/numtext.h"

using namespace numbers;

namespace {

using commands::Arguments;
using commands::ModelArguments;
using commands::Plan;
using commands::Question;
using commands::Refusal;
using commands::TrafficArguments;

REAL real(std::string_view text) {
  return TEXTTOREAL(text).value;
}

// The option of the conversion by its API name, and its value.
struct Conversion {
  std::string option;
  std::string value;
};

TrafficArguments traffic_of(const Conversion& c) {
  TrafficArguments traffic;
  if (c.option == "holding") traffic.holding = c.value;
  if (c.option == "busy_hour_share") traffic.busy_hour_share = c.value;
  if (c.option == "unit") traffic.unit = c.value;
  return traffic;
}

// The rows of one calculation, or the refusal's message.
std::variant<commands::Table, std::string> rows_of(Question q, std::string first,
                                                   std::string second, TrafficArguments traffic,
                                                   bool carried = false,
                                                   ModelArguments model = {}) {
  const auto planned =
      commands::plan_calculation(Arguments{q, {first}, {second}, model, traffic, carried});
  if (const auto* refusal = std::get_if<Refusal>(&planned)) return refusal->message;
  return commands::compute_rows(std::get<Plan>(planned), 1);
}

// The cell of the table's only row in the named column; "(none)" when the column is absent,
// "(empty)" for an empty cell.
std::string cell(const commands::Table& table, std::string_view column) {
  const std::size_t at = table.column(column);
  if (at == table.columns.size()) return "(none)";
  return table.rows.at(0).at(at).value_or("(empty)");
}

TEST(commands_traffic, HoldingTimesAndSharesReadAsTheirSecondsAndShares) {
  const struct {
    const char* text;
    const char* equal_to;  // the same REAL as this number typed
  } holdings[] = {
      {"180", "180"}, {"180s", "180"},  {"3m", "180"},  {"2.5m", "150"},
      {"1h", "3600"}, {"0.5h", "1800"}, {"1e2", "100"}, {".5s", "0.5"},
  };
  for (const auto& h : holdings) {
    const auto read = commands::read_holding(h.text);
    ASSERT_TRUE(std::holds_alternative<REAL>(read)) << h.text << std::get<std::string>(read);
    EXPECT_EQ(std::get<REAL>(read), real(h.equal_to)) << h.text;
  }
  // 0.05 is not a REAL exactly: its hours are 0.05 read, times 3600.
  EXPECT_EQ(std::get<REAL>(commands::read_holding("0.05h")),
            *REALMUL(real("0.05"), INTTOREAL(3600)));
  const struct {
    const char* text;
    const char* problem;
  } refused[] = {
      {"0", "must be above 0"},
      {"-3m", "must be above 0"},
      {"", "is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)"},
      {"3 m", "is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)"},
      {"3d", "is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)"},
      {"h", "is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)"},
      {"1e38h", "is too long a time for the 48-bit arithmetic"},
  };
  for (const auto& r : refused) {
    const auto read = commands::read_holding(r.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << r.text;
    EXPECT_EQ(std::get<std::string>(read), r.problem) << r.text;
  }
  // A percentage reads as its decimal typed.
  EXPECT_EQ(std::get<REAL>(commands::read_share("19%")), real("0.19"));
  EXPECT_EQ(std::get<REAL>(commands::read_share("100%")), REAL::kOne);
  EXPECT_EQ(std::get<REAL>(commands::read_share("1")), REAL::kOne);
  EXPECT_EQ(std::get<REAL>(commands::read_share("0.5%")), real("0.005"));
  const struct {
    const char* text;
    const char* problem;
  } shares[] = {
      {"0", "must be above 0 and at most 1 (or a percentage, as in 19%)"},
      {"1.01", "must be above 0 and at most 1 (or a percentage, as in 19%)"},
      {"19", "must be above 0 and at most 1 (or a percentage, as in 19%)"},
      {"0%", "must be above 0% and at most 100%"},
      {"101%", "must be above 0% and at most 100%"},
      {"-5%", "is not a percentage (digits and a point before the %, as in 19%)"},
      {"x", "is not a number (a share, as in 0.19, or a percentage, 19%)"},
  };
  for (const auto& s : shares) {
    const auto read = commands::read_share(s.text);
    ASSERT_TRUE(std::holds_alternative<std::string>(read)) << s.text;
    EXPECT_EQ(std::get<std::string>(read), s.problem) << s.text;
  }
}

TEST(commands_traffic, OneConversionARunAndItsRefusalsInBothSpellings) {
  const struct {
    TrafficArguments traffic;
    const char *message, *api, *parameter, *value;
  } cases[] = {
      {{"180", "19%", {}},
       "--holding and --busy-hour-share are two conversions: give one of them",
       "holding and busy_hour_share are two conversions: give one of them",
       "holding",
       "180"},
      {{"180", {}, "ccs"},
       "--holding and --unit ccs are two conversions: give one of them",
       "holding and unit ccs are two conversions: give one of them",
       "holding",
       "180"},
      {{{}, "0.2", "ccs"},
       "--busy-hour-share and --unit ccs are two conversions: give one of them",
       "busy_hour_share and unit ccs are two conversions: give one of them",
       "busy_hour_share",
       "0.2"},
      {{{}, {}, "CCS"},
       "--unit 'CCS' is not erlangs or ccs",
       "unit 'CCS' is not erlangs or ccs",
       "unit",
       "CCS"},
      {{"0s", {}, {}},
       "--holding '0s' must be above 0",
       "holding '0s' must be above 0",
       "holding",
       "0s"},
      {{{}, "1.5", {}},
       "--busy-hour-share '1.5' must be above 0 and at most 1 (or a percentage, as in 19%)",
       "busy_hour_share '1.5' must be above 0 and at most 1 (or a percentage, as in 19%)",
       "busy_hour_share",
       "1.5"},
  };
  for (const auto& c : cases) {
    const auto read = commands::read_traffic(c.traffic);
    ASSERT_TRUE(std::holds_alternative<Refusal>(read)) << c.message;
    const Refusal& refusal = std::get<Refusal>(read);
    EXPECT_EQ(refusal.message, c.message);
    EXPECT_EQ(refusal.api_text(), c.api);
    EXPECT_EQ(refusal.parameter, c.parameter);
    EXPECT_EQ(refusal.value, c.value);
  }
  // Erlangs is no conversion, and goes with any.
  EXPECT_EQ(std::get<commands::Traffic>(commands::read_traffic({"180", {}, "erlangs"})).conversion,
            commands::Conversion::holding);
  // A refused conversion refuses the calculation before its values.
  EXPECT_EQ(std::get<std::string>(rows_of(Question::lines, "2", "x", {"-1", {}, {}})),
            "--holding '-1' must be above 0");
}

struct ReferenceRow {
  ModelArguments model;
  Question question;
  const char *first, *second;
  Conversion conversion;
  bool carried;
  const char* erlangs;  // nullptr: no conversion, no column
  int lines;
  const char* load;  // the load question's answer
  const char *carried_traffic, *occupancy;
};

ModelArguments plain() {
  return {};
}
ModelArguments retries(std::string r) {
  return ModelArguments{{{"recall", std::move(r)}}, {}};
}
ModelArguments sources(int s, bool per_idle_source, bool time) {
  ModelArguments model{{{"sources", std::to_string(s)}}, {}};
  if (per_idle_source) model.switches.emplace("per_idle_source");
  if (time) model.switches.emplace("time_congestion");
  return model;
}

TEST(commands_traffic, RowsHoldToTheReference) {
  const ReferenceRow rows[] = {
#include "traffic_reference.inc"
  };
  for (const ReferenceRow& r : rows) {
    const std::string name = std::string(r.first) + " " + r.second + " " + r.conversion.option +
                             "=" + r.conversion.value;
    const auto table =
        rows_of(r.question, r.first, r.second, traffic_of(r.conversion), r.carried, r.model);
    ASSERT_TRUE(std::holds_alternative<commands::Table>(table)) << name;
    const commands::Table& t = std::get<commands::Table>(table);
    EXPECT_EQ(cell(t, "reason"), "(empty)") << name;
    EXPECT_EQ(cell(t, "erlangs"), r.erlangs ? r.erlangs : "(none)") << name;
    EXPECT_EQ(cell(t, "lines"), std::to_string(r.lines)) << name;
    // The load as given, or the load question's answer in the unit of the question.
    EXPECT_EQ(cell(t, "load"), r.load ? r.load : r.second) << name;
    EXPECT_EQ(cell(t, "carried"), r.carried_traffic ? r.carried_traffic : "(none)") << name;
    EXPECT_EQ(cell(t, "occupancy"), r.occupancy ? r.occupancy : "(none)") << name;
  }
}

// The load answer in a unit is the largest the lines take: its neighbour above, asked the
// lines question in the same unit, needs more lines.
TEST(commands_traffic, LoadAnswersInAUnitAreTheLargestTheLinesTake) {
  const struct {
    Conversion conversion;
    const char* next;  // the unit's next value from an answer
  } units[] = {{{"holding", "180"}, "1"},
               {{"holding", "7.5m"}, "1"},
               {{"busy_hour_share", "19%"}, "five"},
               {{"unit", "ccs"}, "five"}};
  const struct {
    const char *lines, *loss;
    ModelArguments model;
  } questions[] = {{"1", "0.01", plain()},         {"15", "1%", plain()},
                   {"168", "3%", plain()},         {"1000", "0.001", plain()},
                   {"11", "0.03", retries("0.5")}, {"50", "0.01", sources(100, false, false)}};
  for (const auto& u : units) {
    for (const auto& q : questions) {
      const std::string name = u.conversion.option + "=" + u.conversion.value + " " + q.lines;
      const auto table =
          rows_of(Question::load, q.lines, q.loss, traffic_of(u.conversion), false, q.model);
      const std::string answer = cell(std::get<commands::Table>(table), "load");
      // One more call, or one more unit in the fifth significant digit.
      std::string next;
      if (std::string_view(u.next) == "1") {
        next = std::to_string(std::stoull(answer) + 1);
      } else {
        const REAL at = real(answer);
        const DigitString digits = REALDIGITS(at);
        next = std::string(
            significant_text(*REALADD(at, *SCALE10(REAL::kOne, digits.k - 4)), 5).view());
      }
      const auto lines_at = [&](const std::string& load) {
        const auto rows =
            rows_of(Question::lines, q.loss, load, traffic_of(u.conversion), false, q.model);
        return std::stoi(cell(std::get<commands::Table>(rows), "lines"));
      };
      EXPECT_LE(lines_at(answer), std::stoi(q.lines)) << name << " " << answer;
      EXPECT_GT(lines_at(next), std::stoi(q.lines)) << name << " " << next;
    }
  }
}

TEST(commands_traffic, LoadsPastTheArithmeticAreRowsWithTheirReason) {
  // Calls so many that their seconds overflow: the row stays, with its reason, in every question.
  const std::string huge = "1e37";
  for (const Question q : {Question::lines, Question::loss}) {
    const auto table = rows_of(q, q == Question::lines ? "0.01" : "10", huge, {"1h", {}, {}});
    const commands::Table& t = std::get<commands::Table>(table);
    EXPECT_EQ(cell(t, "reason"), "overflow of the 48-bit arithmetic");
    EXPECT_EQ(cell(t, "erlangs"), "(empty)");
  }
  // Under a model, the loads that it refuses in Erlangs it refuses named with the value as given
  // and its Erlangs; the refused value is the value as given.
  const auto refused = commands::plan_calculation(
      Arguments{Question::lines, {"0.01"}, {"2000"}, sources(100, false, false), {"180", {}, {}}});
  EXPECT_EQ(std::get<Refusal>(refused).value, "2000");
  EXPECT_EQ(std::get<std::string>(rows_of(Question::lines, "0.01", "2000", {"180", {}, {}}, false,
                                          sources(100, false, false))),
            "load '2000 (100.000 E)' must be below the 100 sources, the traffic they "
            "offer in all (--per-idle-source takes the traffic of one idle source)");
}

// The occupancy is a share in every unit, and the plain `loss` rows of one load, one recurrence,
// carry what a model's row of the same values does.
TEST(commands_traffic, CarriedTrafficOfTheRecurrenceRows) {
  const auto ccs = std::get<commands::Table>(
      rows_of(Question::loss, "30", "1080", {{}, {}, "ccs"}, true, retries("0")));
  const auto plain_ccs =
      std::get<commands::Table>(rows_of(Question::loss, "30", "1080", {{}, {}, "ccs"}, true));
  for (const char* column : {"erlangs", "blocking", "carried", "occupancy"}) {
    EXPECT_EQ(cell(ccs, column), cell(plain_ccs, column)) << column;
  }
  // The total offered load of retries is a traffic too: 36 times its Erlangs in CCS.
  const auto retries_erlangs =
      std::get<commands::Table>(rows_of(Question::loss, "30", "30", {}, true, retries("0.9")));
  const auto retries_ccs = std::get<commands::Table>(
      rows_of(Question::loss, "30", "1080", {{}, {}, "ccs"}, true, retries("0.9")));
  EXPECT_EQ(cell(retries_erlangs, "offered"), "44.2615");
  EXPECT_EQ(cell(retries_ccs, "offered"), "1593.41");
  EXPECT_EQ(cell(ccs, "offered"), "1080.00");  // no retries: the 30 E offered
  // Calls that wait are all served: the lines carry the whole load.
  const auto queue = std::get<commands::Table>(
      rows_of(Question::loss, "15", "360", {{}, {}, "ccs"}, true, {{}, {"queue"}}));
  EXPECT_EQ(cell(queue, "carried"), "360.000");
  EXPECT_EQ(cell(queue, "occupancy"), "0.666667");
  const auto erlangs = std::get<commands::Table>(rows_of(Question::loss, "30", "30", {}, true));
  EXPECT_EQ(cell(erlangs, "occupancy"), cell(plain_ccs, "occupancy"));
  EXPECT_EQ(cell(erlangs, "blocking"), cell(plain_ccs, "blocking"));
}

// The `loss` rows of one recurrence carry what the offered search's carried traffic says, near
// E = 1 too, whether the recurrence kept E(lines - 1) for a count or not: counts apart, a count
// met again, and in windows of five rows a count met again at the cursor carried into its window.
TEST(commands_traffic, CarriedTrafficOfTheRecurrenceAtEachCount) {
  const auto planned = commands::plan_calculation(
      Arguments{Question::loss, {"1:13:4", "13", "13"}, {"1E9", "3", "100"}, {}, {}, true});
  const Plan& plan = std::get<Plan>(planned);
  commands::Table windowed{plan.columns(), {}};
  commands::stream_rows_in_windows(plan, 1, 5, [&](commands::Table&& block) {
    for (auto& row : block.rows) windowed.rows.push_back(std::move(row));
    return true;
  });
  for (const commands::Table& table : {commands::compute_rows(plan, 1), windowed}) {
    ASSERT_EQ(table.rows.size(), 6u * 3);
    const std::size_t carried = table.column("carried");
    std::size_t row = 0;
    for (const std::int32_t lines : {1, 5, 9, 13, 13, 13}) {
      for (const char* load : {"1E9", "3", "100"}) {
        const REAL expected = erlang::carried_on_lines(real(load), lines).carried;
        EXPECT_EQ(table.rows[row++][carried], std::string(significant_text(expected, 6).view()))
            << lines << " lines, load " << load;
      }
    }
  }
}

}  // namespace
