// The offered rows of a run searched together against each row searched alone: the answers of
// answer_offered_rows and the budget they charge, and whole runs' rows (ranges, CCS, a table
// file), cell for cell those of answer_offered_row.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/groups.h"
#include "commands/plan.h"
#include "commands/side_by_side.h"
#include "numbers/numtext.h"

using namespace numbers;

namespace {

using commands::Kind;
using commands::OfferedAnswer;
using commands::Plan;
using commands::Question;
using commands::Traffic;
using commands::Value;

std::vector<Value> values_of(Kind kind, std::string_view text) {
  const auto read = commands::read_values(kind, text);
  std::vector<Value> values;
  const auto& list = std::get<commands::ValueList>(read);
  for (std::uint64_t k = 0; k < list.size(); ++k) values.push_back(list.at(kind, k));
  return values;
}

void expect_same(const OfferedAnswer& together, const OfferedAnswer& alone) {
  EXPECT_EQ(together.reason, alone.reason);
  EXPECT_EQ(together.text, alone.text);
  EXPECT_EQ(together.load, alone.load);
  EXPECT_EQ(together.erlangs, alone.erlangs);
  EXPECT_EQ(together.blocking, alone.blocking);
}

// Rows of every kind in one call: light and heavy groups, one line, nothing carried, a carried
// traffic next to the lines, and values the plan never passes (at or above the lines), in
// Erlangs and in CCS; the same answers and the same passes charged as one row at a time.
TEST(offered_rows, SideBySideAsOneByOne) {
  const Traffic erlangs{};
  const Traffic ccs{commands::Conversion::ccs};
  struct Case {
    const char* lines;
    const char* carried;
    const Traffic* traffic;
  };
  const Case cases[] = {
      {"1:40:1", "0:0.9:0.3", &erlangs},
      {"50:2000:650", "0:49:7", &erlangs},
      {"10", "9.9999999", &erlangs},
      {"10", "1E-30", &erlangs},
      {"10", "10", &erlangs},
      {"3", "7", &erlangs},
      {"1000000", "999990", &erlangs},
      {"10:15:1", "0:350:50", &ccs},
      {"1", "35.99", &ccs},
      {"2", "72", &ccs},
  };
  std::vector<std::vector<Value>> lines, carried;
  std::vector<commands::OfferedRow> rows;
  for (const Case& c : cases) {
    lines.push_back(values_of(Kind::lines, c.lines));
    carried.push_back(values_of(Kind::load, c.carried));
  }
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    for (const Value& l : lines[i]) {
      for (const Value& y : carried[i]) rows.push_back({&l, &y, *cases[i].traffic});
    }
  }
  commands::Budget alone(std::uint64_t{1} << 50);
  std::vector<OfferedAnswer> one_by_one;
  for (const commands::OfferedRow& row : rows) {
    one_by_one.push_back(
        commands::answer_offered_row(*row.lines, *row.carried, row.traffic, &alone));
  }
  commands::Budget together(std::uint64_t{1} << 50);
  std::vector<OfferedAnswer> answers(rows.size(), {"stale", "1", REAL::kTwo, REAL::kTwo, {}});
  commands::answer_offered_rows(rows, answers, &together);
  EXPECT_EQ(together.spent(), alone.spent());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(::testing::Message()
                 << rows[i].lines->text << " lines, " << rows[i].carried->text);
    expect_same(answers[i], one_by_one[i]);
  }
  // Unsearched and searched rows alike answered, a reason for each that the plan keeps out.
  EXPECT_EQ(answers[rows.size() - 1].reason, "carried 72 must be below the lines");
  for (const std::uint64_t limit : {0, 1000, 300000}) {
    commands::Budget small(limit);
    commands::answer_offered_rows(rows, answers, &small);
    EXPECT_TRUE(small.ended()) << limit;
  }
}

Plan planned(std::variant<Plan, commands::Refusal> read) {
  if (const auto* refusal = std::get_if<commands::Refusal>(&read)) {
    ADD_FAILURE() << refusal->message;
    return std::get<Plan>(commands::plan_calculation({Question::offered, {"1"}, {"0"}}));
  }
  return std::get<Plan>(std::move(read));
}

// Every row of a run on one thread and on several is the row that answer_offered_row gives.
void expect_rows_of_one_by_one(const Plan& plan) {
  const commands::PlanData& data = plan.data();
  for (const unsigned threads : {1u, 4u}) {
    const commands::Table table = commands::compute_rows(plan, threads);
    ASSERT_EQ(table.rows.size(), data.rows);
    const commands::Places at = commands::places_of(table);
    for (std::uint64_t row = 0; row < data.rows; ++row) {
      const commands::RowPlace place = commands::place_of(data, row);
      const commands::Group& group = data.groups[place.group];
      std::vector<commands::Cell> alone = table.rows[row];
      for (const std::size_t c : {at.load, at.erlangs, at.blocking, at.reason}) {
        if (c < alone.size()) alone[c].reset();
      }
      commands::compute_offered_row(
          group.first.at(Kind::lines, place.first), group.second.at(Kind::load, place.second),
          commands::extras_at(data, place.first).traffic, at, alone, nullptr);
      ASSERT_EQ(table.rows[row], alone) << "row " << row << ", " << threads << " threads";
    }
  }
}

TEST(offered_rows, ARunsRowsAreTheRowsOneByOne) {
  expect_rows_of_one_by_one(
      planned(commands::plan_calculation({Question::offered, {"1:300:1"}, {"0:0.95:0.05"}})));
  commands::Arguments in_ccs{Question::offered, {"5:400:5", "1000"}, {"0:170:17.5"}};
  in_ccs.traffic.unit = "ccs";
  expect_rows_of_one_by_one(planned(commands::plan_calculation(in_ccs)));
  // A table file: its own column before the answer, a pair a line, the lines in any order.
  std::string file = "Name;Lines;Carried\r\n";
  for (int k = 1; k <= 700; ++k) {
    // Appended a part at a time: a literal + std::to_string makes GCC 12 at -O3 warn falsely.
    file += 'g';
    file += std::to_string(k);
    file += ';';
    file += std::to_string(13 + (k * 37) % 900);
    file += ';';
    file += std::to_string(k % 13);
    file += '.';
    file += std::to_string(k % 10);
    file += "\r\n";
  }
  commands::GroupsSettings settings;
  settings.question = Question::offered;
  settings.name = "groups.csv";
  const auto read = commands::read_groups(settings, file);
  ASSERT_TRUE(std::holds_alternative<Plan>(read));
  expect_rows_of_one_by_one(std::get<Plan>(read));
}

}  // namespace
