// The calculations behind the subcommands: the value rules as exact REAL bytes, the refusals,
// the plan's size before any work, the rows on one thread and on many.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "commands/calculation.h"
#include "commands/plan.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

using namespace numbers;

namespace {

using commands::Arguments;
using commands::Kind;
using commands::Plan;
using commands::Question;
using commands::Refusal;

// Gives the REAL that the numbers library reads from a text, the yardstick for expected values
// below. The check on read.used makes a text with trailing characters count as a failure, not as
// its leading number. EXPECT_TRUE does not stop the test, so the value is returned even after a
// failed read.
REAL typed(std::string_view text) {
  const TextToRealResult read = TEXTTOREAL(text);
  EXPECT_TRUE(read.ok && read.used == text.size()) << text;
  return read.value;
}

// The values an argument gives, expanded.
std::vector<commands::Value> values_of(Kind kind, std::string_view text) {
  // read_values gives either a Refusal or a ValueList. A refusal is recorded as a failure with its
  // message and ends in an empty vector, which is why callers check the size before they index
  // where a count matters.
  auto read = commands::read_values(kind, text);
  std::vector<commands::Value> values;
  if (const auto* refusal = std::get_if<Refusal>(&read)) {
    ADD_FAILURE() << text << ": " << refusal->message;
    return values;
  }
  const auto& list = std::get<commands::ValueList>(read);
  // The list is read by index: at() gives the k-th value for the kind, so a range needs no stored
  // expansion. This helper does store them all, so it is meant for short ranges; 999998:1000000:1,
  // for example, gives three.
  for (std::uint64_t k = 0; k < list.size(); ++k) values.push_back(list.at(kind, k));
  return values;
}

// The message of a refusal, or "(taken)" when the text was accepted. No expected message is
// "(taken)", so a value that should be refused but is not shows up as a plain mismatch of texts.
std::string refusal_of(Kind kind, std::string_view text) {
  auto read = commands::read_values(kind, text);
  const auto* refusal = std::get_if<Refusal>(&read);
  return refusal != nullptr ? refusal->message : "(taken)";
}

Plan plan_of(Question q, std::vector<std::string> first, std::vector<std::string> second) {
  // The model member of Arguments is left out, so plans made here have the default model. The
  // models with options are covered by other tests.
  auto planned = commands::plan_calculation(Arguments{q, std::move(first), std::move(second)});
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    ADD_FAILURE() << refusal->message;
    return std::get<Plan>(commands::plan_calculation(Arguments{q, {"1"}, {"1"}}));
  }
  return std::get<Plan>(std::move(planned));
}

// The text and the REAL are both checked: 12.5% must become the text 0.125, with the point moved
// two places left, and the same bits as a typed 0.125. Dividing by 100 in binary could round
// differently in the last bit, and then a percentage and its decimal would give different rows.
TEST(commands_values, PercentagesAreTheDecimalsTheyStandFor) {
  const struct {
    const char* percentage;
    const char* decimal;
  } cases[] = {{"1%", "0.01"},     {"0.1%", "0.001"},       {"5%", "0.05"},     {"10%", "0.1"},
               {"50%", "0.5"},     {"0.5%", "0.005"},       {"12.5%", "0.125"}, {".3%", "0.003"},
               {"99.9%", "0.999"}, {"0.0001%", "0.000001"}, {"001%", "0.01"}};
  for (const auto& c : cases) {
    const auto values = values_of(Kind::loss, c.percentage);
    // An ASSERT, because values[0] is read next and the vector is empty after a refusal.
    ASSERT_EQ(values.size(), 1u) << c.percentage;
    EXPECT_EQ(values[0].text, c.decimal) << c.percentage;
    EXPECT_EQ(values[0].real, typed(c.decimal)) << c.percentage;
  }
  // The loop compares two readings made by the same library, so a fault common to both would pass.
  // Fixed bytes tie the value to something outside that library's reader.
  EXPECT_EQ(values_of(Kind::loss, "1%")[0].real,
            REAL::from_bytes(0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23));
}

// The values of a range must equal what a user gets by typing each one. Adding a binary 0.1 ten
// times would drift from the typed 1.9 or 2, so steps have to be taken in decimal. 1:2:0.1 has 11
// values, since TO is included when a step lands on it.
TEST(commands_values, RangeValuesAreTheTypedValues) {
  const auto tenths = values_of(Kind::load, "1:2:0.1");
  const char* typed_tenths[] = {"1",   "1.1", "1.2", "1.3", "1.4", "1.5",
                                "1.6", "1.7", "1.8", "1.9", "2"};
  ASSERT_EQ(tenths.size(), std::size(typed_tenths));
  for (std::size_t k = 0; k < tenths.size(); ++k) {
    EXPECT_EQ(tenths[k].text, typed_tenths[k]);
    EXPECT_EQ(tenths[k].real, typed(typed_tenths[k])) << typed_tenths[k];
  }
  const struct {
    Kind kind;
    const char* range;
    // Expected texts are in their shortest form: 2.50 comes back as 2.5 and 5.0 as 5. Percentages
    // and decimals may be mixed, so 0.01:3%:1% steps from 0.01 by 0.01 to 0.03. For lines, TO need
    // not be whole: 1:10.5:3 ends at 10, as 13 would pass 10.5.
    std::vector<std::string> texts;
  } cases[] = {
      {Kind::load, "0.5:3:1", {"0.5", "1.5", "2.5"}},  // TO itself is not reached
      {Kind::load, "0:0.3:0.15", {"0", "0.15", "0.3"}},
      {Kind::load, "2.50:2.5:1", {"2.5"}},
      {Kind::load, "1e:2:1", {}},
      {Kind::loss, "0.1%:0.5%:0.1%", {"0.001", "0.002", "0.003", "0.004", "0.005"}},
      {Kind::loss, "0.01:3%:1%", {"0.01", "0.02", "0.03"}},
      {Kind::lines, "1:10.5:3", {"1", "4", "7", "10"}},
      {Kind::lines, "5.0:6:1.00", {"5", "6"}},
  };
  for (const auto& c : cases) {
    if (c.texts.empty()) continue;
    const auto values = values_of(c.kind, c.range);
    std::vector<std::string> texts;
    for (const auto& v : values) {
      texts.push_back(v.text);
      EXPECT_EQ(v.real, typed(v.text)) << c.range << " " << v.text;
    }
    EXPECT_EQ(texts, c.texts) << c.range;
  }
  // The largest count allowed is itself a valid end of a range; one more is refused, as the case
  // 1000001 shows among the refusals.
  EXPECT_EQ(values_of(Kind::lines, "999998:1000000:1").back().count, 1'000'000);
}

TEST(commands_values, ValuesAreReadAsAtThePrompts) {
  EXPECT_EQ(values_of(Kind::load, "2.5E3")[0].real, typed("2500"));
  EXPECT_EQ(values_of(Kind::load, "2.5E3")[0].text, "2.5E3");  // shown as given
  // A minus sign alone is no ground for refusal: -0 reads as plain zero, equal to REAL{}, while -1
  // is refused as negative.
  EXPECT_EQ(values_of(Kind::load, "-0")[0].real, REAL{});
  // The $ starts a hexadecimal exponent. FFFFFFFF taken as a signed 32-bit number is -1, so the
  // text means 1E-1, which is 0.1.
  EXPECT_EQ(values_of(Kind::loss, "1E$FFFFFFFF")[0].real, typed("0.1"));
  EXPECT_EQ(values_of(Kind::lines, "1.5E1")[0].text, "15");  // a count is shown as an integer
  EXPECT_EQ(values_of(Kind::lines, "1E6")[0].count, 1'000'000);
  // A token of 64 characters, as long as a prompt reads whole, is a number here too.
  const std::string longest = std::string(62, '0') + "10";
  // 62 zeros and "10" make exactly 64 characters. The leading zeros do not change the value, and
  // the text is kept with them because a load is shown as given.
  const std::vector<commands::Value> read = values_of(Kind::load, longest);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].real, typed("10"));
  EXPECT_EQ(read[0].text, longest);
}

TEST(commands_values, RefusalsNameTheValueAndTheRule) {
  // 63 zeros and "10" make 65 characters, one past the limit, though the value is still only 10:
  // the limit is on the length of the text. The message quotes the first 64 characters, so it ends
  // in the 1 and loses the final 0.
  const std::string sixtyfive = std::string(63, '0') + "10";
  const struct {
    Kind kind;
    const char* text;
    // Messages are compared whole, so any change of wording has to be made here too.
    const char* message;
  } cases[] = {
      {Kind::loss, "0,01", "loss '0,01' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "", "load '' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "1..5", "load '1..5' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "1.8E38", "load '1.8E38' is not a number (decimals take a point, as in 0.01)"},
      // Exponents past 32 bits, not read as 1 or 1E4.
      {Kind::load, "1E4294967296",
       "load '1E4294967296' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "1E4294967300",
       "load '1E4294967300' is not a number (decimals take a point, as in 0.01)"},
      {Kind::loss, "0", "loss '0' must be above 0"},
      {Kind::loss, "-0.01", "loss '-0.01' must be above 0"},
      {Kind::loss, "1E-40", "loss '1E-40' must be above 0"},  // reads as zero
      {Kind::loss, "1", "loss '1' must be below 1 (a percentage takes its sign, as in 1%)"},
      {Kind::loss, "5", "loss '5' must be below 1 (a percentage takes its sign, as in 1%)"},
      // Written with the % sign, a loss of 1 or more needs no hint about it.
      {Kind::loss, "100%", "loss '100%' must be below 1"},
      {Kind::loss, "150%", "loss '150%' must be below 1"},
      {Kind::loss, "1e-2%",
       "loss '1e-2%' is not a percentage (digits and a point before the %, as in 0.5%)"},
      {Kind::loss, "%",
       "loss '%' is not a percentage (digits and a point before the %, as in 0.5%)"},
      {Kind::load, "1%", "load '1%' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "-1", "load '-1' must not be negative"},
      {Kind::lines, "0", "lines '0' must be a whole number from 1 to 1000000"},
      {Kind::lines, "2.5", "lines '2.5' must be a whole number from 1 to 1000000"},
      {Kind::lines, "1000001", "lines '1000001' must be a whole number from 1 to 1000000"},
      {Kind::lines, "-3", "lines '-3' must be a whole number from 1 to 1000000"},
      {Kind::load, "1:2",
       "load range '1:2' is not FROM:TO:STEP with three plain decimals (digits and a point)"},
      {Kind::load, "1:2:3:4",
       "load range '1:2:3:4' is not FROM:TO:STEP with three plain decimals (digits and a point)"},
      {Kind::load, "-1:2:1",
       "load range '-1:2:1' is not FROM:TO:STEP with three plain decimals (digits and a point)"},
      {Kind::load, "1e0:2:1",
       "load range '1e0:2:1' is not FROM:TO:STEP with three plain decimals (digits and a point)"},
      {Kind::loss, "1%:2:x",
       "loss range '1%:2:x' is not FROM:TO:STEP with three plain decimals (digits and a point, "
       "each may end in %)"},
      {Kind::load, "1:2:0", "load range '1:2:0': STEP must be above 0"},
      {Kind::load, "2:1:1", "load range '2:1:1': FROM must not be above TO"},
      {Kind::lines, "1:10:0.5", "lines range '1:10:0.5': FROM and STEP must be whole numbers"},
      {Kind::lines, "0:10:1",
       "lines range '0:10:1' starts at lines '0', which must be a whole "
       "number from 1 to 1000000"},
      {Kind::lines, "1:2000000:1",
       "lines range '1:2000000:1' ends at lines '2000000', which must "
       "be a whole number from 1 to 1000000"},
      {Kind::loss, "0:0.5:0.1", "loss range '0:0.5:0.1' starts at loss '0', which must be above 0"},
      {Kind::loss, "0.5:1:0.1",
       "loss range '0.5:1:0.1' ends at loss '1', which must be below 1 "
       "(a percentage takes its sign, as in 1%)"},
      {Kind::loss, "50%:100%:10%",
       "loss range '50%:100%:10%' ends at loss '1', which must be below 1"},
      {Kind::load, "0:1:0.000000000001",
       "load range '0:1:0.000000000001' has more than "
       "1000000000000 values"},
      {Kind::load,
       "0:1"
       "00000000000000000000000000000000000000:1",
       "load range '0:100000000000000000000000000000000000000:1' has more digits than a range "
       "takes (38)"},
      {Kind::load, "1234567890123456789012345678901234567890123456789012345678901234567",
       "load '1234567890123456789012345678901234567890123456789012345678901234...' is longer "
       "than a number can be (64 characters)"},
      {Kind::load, sixtyfive.c_str(),
       "load '0000000000000000000000000000000000000000000000000000000000000001...' is longer "
       "than a number can be (64 characters)"},
      {Kind::load, "1\x01\xFF", "load '1?\?' is not a number (decimals take a point, as in 0.01)"},
      {Kind::load, "\xD0\xBE\xD0\xB4\xD0\xB8\xD0\xBD",
       "load '\xD0\xBE\xD0\xB4\xD0\xB8\xD0\xBD' is not a number (decimals take a point, as in "
       "0.01)"},
  };
  // The last two cases fix how odd bytes are quoted: a control character and a byte that is not
  // UTF-8 each become a question mark, while valid UTF-8 letters stay as they are. The backslash
  // in the expected text keeps two question marks and a quote from being read as a trigraph.
  for (const auto& c : cases) EXPECT_EQ(refusal_of(c.kind, c.text), c.message) << c.text;
}

TEST(commands_plan, SizesAreKnownBeforeTheWork) {
  // Three losses times 101 loads (1 to 100, and 250) make 303 rows. The loads of the range average
  // 50.5, so the bound on the passes below is a little under one pass per Erlang.
  const Plan plan = plan_of(Question::lines, {"0.1%", "1%", "5%"}, {"1:100:1", "250"});
  EXPECT_EQ(plan.row_count(), 303u);
  EXPECT_GT(plan.estimated_passes(), 3u * 100 * 50);
  // From 0 to 999999.999999 in millionths is exactly 1,000,000,000,000 values, the most a plan
  // takes. The refused range 0:1:0.000000000001 has one value more.
  const Plan huge = plan_of(Question::lines, {"1%"}, {"0:999999.999999:0.000001"});
  EXPECT_EQ(huge.row_count(), 1'000'000'000'000u);  // planned at once, nothing expanded
  const Plan loads = plan_of(Question::load, {"15", "1:3:1"}, {"1%"});
  EXPECT_EQ(loads.row_count(), 4u);
  // Each run of passes comes with a step of its search, as the budget charges it.
  constexpr std::uint64_t kStep = commands::Budget::kStepCost;
  // The counts are 15, 1, 2 and 3, which add up to 21. A search takes 24 steps of as many passes
  // as there are lines, so 24 * 21 = 504, plus one pass for each of the 4 rows, plus the step cost
  // for 4 * 24 steps.
  EXPECT_EQ(loads.estimated_passes(), 24u * (15 + 1 + 2 + 3) + 4 + 4 * 24 * kStep);
  // The offered load's search runs as many passes as the load's.
  EXPECT_EQ(plan_of(Question::offered, {"15", "1:3:1"}, {"0.5"}).estimated_passes(),
            loads.estimated_passes());
  // A range of counts at one load is one recurrence, up to its largest count, taken up again at
  // each row.
  EXPECT_EQ(plan_of(Question::loss, {"1:10000:1"}, {"10", "20"}).estimated_passes(),
            20000u + 20000 * kStep);

  // Each question names its own two lists, so the same empty list is reported under different
  // names. In the last case no single range is too long, but 6 losses times 1,000,000,000,000
  // loads is over the limit on rows.
  const struct {
    Arguments args;
    const char* message;
  } refused[] = {
      {{Question::lines, {}, {"10"}}, "no loss given"},
      {{Question::lines, {"1%"}, {}}, "no load given"},
      {{Question::loss, {}, {"10"}}, "no lines given"},
      {{Question::load, {"15"}, {}}, "no loss given"},
      {{Question::offered, {"15"}, {}}, "no carried given"},
      {{Question::lines, {"0.5:0.9:0.1", "1%"}, {"0:999999.999999:0.000001"}},
       "more than 1000000000000 rows"},
  };
  for (const auto& r : refused) {
    auto planned = commands::plan_calculation(r.args);
    ASSERT_TRUE(std::holds_alternative<Refusal>(planned)) << r.message;
    EXPECT_EQ(std::get<Refusal>(planned).message, r.message);
  }
}

// Rows of several kinds: a range of loads, loads that need more than a million lines, loss
// rows over a range of counts in an order that goes back down. Some are too little work to
// share and are computed on the calling thread at every count of threads, the others shared.
TEST(commands_rows, ManyThreadsGiveTheRowsOfOne) {
  const Plan plans[] = {
      plan_of(Question::lines, {"1%", "0.1%"}, {"0:300:7.5", "2000000", "33000"}),
      plan_of(Question::loss, {"1:60:1", "30", "5", "2", "1"}, {"0", "12.5", "1E30"}),
      plan_of(Question::load, {"1:40:3", "15"}, {"1%", "0.5"}),
      plan_of(Question::lines, {"1%"}, {"0:30:7.5", "40"}),
      plan_of(Question::load, {"1:10:3", "15"}, {"1%", "0.5"}),
      plan_of(Question::loss, {"1:2000:1", "30", "5", "2", "1"}, {"0", "12.5", "1E30", "1:9:2"}),
      plan_of(Question::load, {"100:3000:100", "15"}, {"1%", "0.5"}),
  };
  // Collects which questions occur below and above the threshold for sharing work. Three questions
  // with two states each make 6 pairs. If kSharedPasses or the estimates change so that a path is
  // no longer covered, this fails and the plans above need new sizes.
  std::set<std::pair<Question, bool>> kinds;
  for (const Plan& plan : plans) {
    kinds.emplace(plan.question(), plan.estimated_passes() >= commands::kSharedPasses);
  }
  EXPECT_EQ(kinds.size(), 6u) << "each question both shared and not";
  for (const Plan& plan : plans) {
    const commands::Table one = commands::compute_rows(plan, 1);
    EXPECT_EQ(one.rows.size(), plan.row_count());
    // 64 threads are more than some plans have rows, so threads left without work are covered too.
    for (const unsigned threads : {2u, 7u, 64u}) {
      const commands::Table many = commands::compute_rows(plan, threads);
      EXPECT_EQ(many.rows, one.rows) << threads;
    }
    // Windows of a few rows, so that the recurrences of `loss` are carried from one to the next.
    commands::Table windowed{plan.columns(), {}};
    // Seven rows is not a multiple of the 3 loads in the first loss plan, so windows end partway
    // through the loads of a count. The sink returns true to ask for the next block, and the
    // joined blocks must equal the rows computed in one go.
    commands::stream_rows_in_windows(plan, 3, 7, [&](commands::Table&& block) {
      for (auto& row : block.rows) windowed.rows.push_back(std::move(row));
      return true;
    });
    EXPECT_EQ(windowed.rows, one.rows);
  }
}

// Rows run through the loads for one count before going to the next count: 42 counts times 4 loads
// is 168 rows. Each is compared with loss_of_lines called afresh, which shares no state with the
// plan's running recurrence.
TEST(commands_rows, LossRowsAreTheRecurrenceAtEachCount) {
  const Plan plan = plan_of(Question::loss, {"1:40:1", "7", "3"}, {"10", "0.5:20.5:10"});
  const commands::Table table = commands::compute_rows(plan, 4);
  ASSERT_EQ(table.rows.size(), 42u * 4);
  const std::size_t blocking = table.column("blocking");
  const char* loads[] = {"10", "0.5", "10.5", "20.5"};
  std::size_t row = 0;
  for (std::int32_t lines = 1; lines <= 42; ++lines) {
    // Here lines is a position in the argument list, not a count. Positions 1 to 40 are the range,
    // 41 is the 7 and 42 is the 3, where the count drops and a recurrence that only goes up cannot
    // simply continue.
    const std::int32_t count = lines <= 40 ? lines : lines == 41 ? 7 : 3;
    for (const char* load : loads) {
      const erlang::LossAnswer answer = erlang::loss_of_lines(typed(load), count);
      EXPECT_EQ(table.rows[row][blocking], std::string(significant_text(answer.blocking, 6).view()))
          << count << " lines, load " << load;
      ++row;
    }
  }
}

TEST(commands_rows, RowsWithoutAnAnswerSayWhy) {
  const commands::Table table =
      commands::compute_rows(plan_of(Question::lines, {"0.01"}, {"10", "2000000", "1E12"}), 2);
  // In column order: loss, load, lines, blocking and reason. An answered row has no reason at all,
  // which is not the same as an empty text.
  const std::vector<std::optional<std::string>> answered = {"0.01", "10", "18", "0.00714244",
                                                            std::nullopt};
  EXPECT_EQ(table.rows[0], answered);
  EXPECT_TRUE(table.answered(0));
  // At 1% loss, 2,000,000 Erlangs would leave 1,980,000 carried, and a line carries at most one,
  // so a million lines cannot be enough. The row is still given, with its answer cells unset and
  // the reason filled in.
  for (const std::size_t row : {1u, 2u}) {
    EXPECT_FALSE(table.answered(row));
    EXPECT_EQ(table.rows[row][table.column("lines")], std::nullopt);
    EXPECT_EQ(table.rows[row][table.column("blocking")], std::nullopt);
    EXPECT_EQ(table.rows[row][table.column("reason")], "more than 1,000,000 lines");
  }
}

TEST(commands_rows, ASinkThatFailsStopsTheWork) {
  const Plan plan = plan_of(Question::lines, {"1%"}, {"1:100000:1"});
  std::size_t blocks = 0;
  // The sink accepts the first block and turns down the second. The count must then stay at 2:
  // nothing may be delivered after a refusal, even with other threads at work. The counter is a
  // plain integer, so the test relies on calls of the sink not overlapping.
  EXPECT_FALSE(commands::stream_rows(plan, 4, [&](commands::Table&&) { return ++blocks < 2; }));
  EXPECT_EQ(blocks, 2u);
}

// Under an ample budget the rows are those without one, on one thread and on many. A budget that
// runs out ends the rows within a chunk of passes of its limit, at the same count each time on
// one thread, and a budget stopped from outside ends them before any pass.
TEST(commands_rows, ABudgetEndsTheRows) {
  const Plan plans[] = {
      plan_of(Question::lines, {"1%", "0.1%"}, {"0:300:7.5", "2000000", "33000"}),
      plan_of(Question::loss, {"1:60:1", "30", "5"}, {"0", "12.5", "1E30"}),
      plan_of(Question::load, {"1:40:3", "15"}, {"1%", "0.5"}),
      plan_of(Question::offered, {"1:40:3", "15"}, {"0", "0.5"}),
  };
  for (const Plan& plan : plans) {
    for (const unsigned threads : {1u, 4u}) {
      // A budget adds up what is spent on it, so each run gets a new one. The limit of 2 to the
      // power 60 is far above the work of these plans, and the rows must match those computed with
      // no budget.
      commands::Budget ample(std::uint64_t{1} << 60);
      EXPECT_EQ(commands::compute_rows(plan, threads, &ample).rows,
                commands::compute_rows(plan, 1).rows);
      EXPECT_FALSE(ample.ended());
    }
  }
  const Plan large[] = {
      plan_of(Question::lines, {"1%"}, {"1:100000:1"}),
      plan_of(Question::loss, {"1000000"}, {"1:100000:1"}),
      plan_of(Question::load, {"1000000"}, {"1%", "2%"}),
      plan_of(Question::offered, {"1000000"}, {"1000", "2000"}),
  };
  // Small against each plan below. By the estimate checked above, one load search at 1,000,000
  // lines takes about 24,000,000 passes, so the limit is met within the first row.
  constexpr std::uint64_t kLimit = 3'000'000;
  for (const Plan& plan : large) {
    std::uint64_t spent = 0;
    // The second run repeats the first with a fresh budget and must spend exactly the same. One
    // thread is used because with several the point where the limit is met could depend on their
    // timing.
    for (int run = 0; run < 2; ++run) {
      commands::Budget budget(kLimit);
      std::size_t rows = 0;
      EXPECT_FALSE(commands::stream_rows(
          plan, 1,
          [&](commands::Table&& block) {
            rows += block.rows.size();
            return true;
          },
          &budget));
      EXPECT_TRUE(budget.exceeded());
      // Spending may pass the limit, but by no more than one chunk. The sink always returns true,
      // so the false result above can come only from the budget.
      EXPECT_LE(budget.spent(), kLimit + commands::Budget::kChunk);
      EXPECT_LT(rows, plan.row_count());
      if (run == 1) {
        EXPECT_EQ(budget.spent(), spent);
      }
      spent = budget.spent();
    }
    // Stopped before the work starts, with the limit untouched: four threads must all see the stop
    // before they charge anything, so spent() stays 0.
    commands::Budget stopped(kLimit);
    stopped.stop();
    EXPECT_FALSE(commands::stream_rows(
        plan, 4, [](commands::Table&&) { return true; }, &stopped));
    EXPECT_EQ(stopped.spent(), 0u);
  }
}

}  // namespace
