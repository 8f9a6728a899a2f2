// Trunk groups read as a spreadsheet writes them: the header's forms give the rows of the same
// values on the command line, with the file's own columns first; every refused line is named by
// its line and field; a column's value row by row gives the rows of that value for the run.
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/groups.h"
#include "commands/writers.h"

namespace {

using commands::Arguments;
using commands::GroupsRefusal;
using commands::GroupsSettings;
using commands::Plan;
using commands::Question;

// Traffic arguments with nothing set but the holding time, for a run or for the row that a file's
// holding column should equal.
commands::TrafficArguments holding(std::string time) {
  commands::TrafficArguments traffic;
  traffic.holding = std::move(time);
  return traffic;
}

// Puts the file name into the settings, since the expected refusals all begin with it.
GroupsSettings named(GroupsSettings settings = {}) {
  settings.name = "groups.csv";
  return settings;
}

// Both sides of a comparison go through this one writer, so rows from a file and rows from the
// command line can differ only in their plans.
std::string csv_of(const Plan& plan) {
  const auto writer = commands::csv_writer();
  return commands::write_table(*writer, commands::compute_rows(plan, 1));
}

// The rows of a file as CSV, or its refusal's text after "refused: ".
std::string read(std::string_view text, const GroupsSettings& settings = named()) {
  // A file gives either one plan for all its rows or a refusal, never both: a single refused line
  // leaves no rows to compare.
  const auto read = commands::read_groups(settings, text);
  if (const auto* refusal = std::get_if<GroupsRefusal>(&read)) return "refused: " + refusal->text();
  return csv_of(std::get<Plan>(read));
}

// The rows of calculations one after the other, under one head, as a file of them gives them.
std::string rows_of(const std::vector<Arguments>& calculations) {
  // Each calculation is planned by itself and brings its own head. The first head is kept and the
  // later ones are cut off after their first CRLF, so the calculations must share the same
  // columns.
  std::string out;
  for (const Arguments& args : calculations) {
    const std::string rows = csv_of(std::get<Plan>(commands::plan_calculation(args)));
    out += out.empty() ? rows : rows.substr(rows.find("\r\n") + 2);
  }
  return out;
}

// The CSV without its first column, which holds no quoted field.
std::string without_first_column(const std::string& csv) {
  std::string out;
  // Each record runs to its CRLF, and what follows its first comma is kept with the line end:
  // "180,0.01,5" leaves "0.01,5". Every record therefore needs a comma and a CRLF.
  for (std::size_t from = 0; from < csv.size();) {
    const std::size_t end = csv.find("\r\n", from);
    const std::size_t comma = csv.find(',', from);
    out += csv.substr(comma + 1, end + 2 - comma - 1);
    from = end + 2;
  }
  return out;
}

// Separator, column order, letter case, line ends, a byte order mark and blank lines must leave no
// trace in the answer.
TEST(commands_groups, EveryFormOfTheHeaderGivesTheSameRows) {
  // The 1% of one form has to come out as 0.01, and the name that holds a comma is quoted again
  // whatever separator the file used.
  const std::string expected =
      "name,loss,load,lines,blocking,reason\r\n"
      "A,0.01,10,18,0.00714244,\r\n"
      "\"B, big\",0.02,2.5,7,0.00998301,\r\n";
  const struct {
    const char* form;
    std::string file;
  } cases[] = {
      {"commas", "name,loss,load\nA,1%,10\n\"B, big\",0.02,2.5\n"},
      {"semicolons, any case, CRLF", "name;LOSS;Load\r\nA;0.01;10\r\n\"B, big\";0.02;2.5\r\n"},
      {"tabs, any order", "load\tname\tloss\n10\tA\t0.01\n2.5\tB, big\t0.02"},
      {"BOM, quoted values, blanks, an unnamed empty column",
       "\xEF\xBB\xBFname , loss,load,\r\n\"A\",\"0.01\", 10 ,\r\n\r\n\"B, big\",0.02,2.5\r\n"},
      {"trailing separators", "name,loss,load\nA,0.01,10,,\n\"B, big\",0.02,2.5\n"},
      {"comment lines before the header",
       "# exchange 12\n\nname,loss,load\nA,0.01,10\n"
       "\"B, big\",0.02,2.5\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(read(c.file), expected) << c.form;
  // Blanks between the columns, # comments as in the form of two values a line.
  EXPECT_EQ(read("site loss load  # the header\nA 1% 10\n# a comment\nB 0.02 2.5 # two\n"),
            "site,loss,load,lines,blocking,reason\r\nA,0.01,10,18,0.00714244,\r\n"
            "B,0.02,2.5,7,0.00998301,\r\n");
  // Lines and carried traffic are offered's values.
  EXPECT_EQ(read("name,Lines,carried\nA,10,7.5\n"),
            "name,lines,carried,load,blocking,reason\r\nA,10,7.5,9.0285,0.169299,\r\n");
  // Quotes within quotes, and a line end in a quoted field: the lines after it keep their
  // numbers.
  EXPECT_EQ(read("name,note,loss,load\n\"A \"\"north\"\"\",\"two\nlines\",0.01,10\nB,,x,1\n"),
            "refused: groups.csv:4:3: loss 'x' is not a number (decimals take a point, as in "
            "0.01)");
  // The same first record without the bad line: the doubled quotes and the line end inside the
  // field come back in the answer as they were.
  EXPECT_EQ(read("name,note,loss,load\n\"A \"\"north\"\"\",\"two\nlines\",0.01,10\n"),
            "name,note,loss,load,lines,blocking,reason\r\n"
            "\"A \"\"north\"\"\",\"two\nlines\",0.01,10,18,0.00714244,\r\n");
}

// The reader must carry its state from one piece to the next.
TEST(commands_groups, AFileReadInPiecesOfAnySizeGivesTheSameRows) {
  // The first file has a three-byte mark, a doubled quote, a CRLF inside quotes and others between
  // records, all of which single bytes split in the middle. It also ends without a line end, so
  // finish must still take the last row. The second has no header and reads as LOSS and LOAD.
  for (const std::string file :
       {"\xEF\xBB\xBFname;loss;load\r\n\"a;\"\"b\"\"\r\nc\";1%;10\r\nd;0.02;2.5",
        "# c\n0.01 10 # x\n\n1% 20\n"}) {
    commands::GroupsReader reader(named());
    // One byte at a time is the smallest piece, so every place where a file could be cut is tried.
    for (const char c : file) reader.take(std::string_view(&c, 1));
    auto pieces = reader.finish();
    ASSERT_TRUE(std::holds_alternative<Plan>(pieces)) << file;
    EXPECT_EQ(csv_of(std::get<Plan>(pieces)), read(file));
  }
}

// The refusal lists twenty lines in the order of the file and gives the rest as a number.
TEST(commands_groups, EveryRefusedLineIsNamedUpToTwentyThenCounted) {
  std::string file = "name,loss,load\n";
  std::vector<std::string> named_lines;
  for (int i = 0; i < 25; ++i) {
    const int line = i + 2;
    // Rows 7, 15 and 23 are good, which leaves 22 refused out of 25. They still take up a line, so
    // the numbers after them move on.
    if (i % 8 == 7) {
      file += "ok,0.01,10\n";  // good lines between do not count
      continue;
    }
    file += "g" + std::to_string(i) + ",0.01," + std::to_string(-i - 1) + "\n";
    named_lines.push_back("groups.csv:" + std::to_string(line) + ":3: load '" +
                          std::to_string(-i - 1) + "' must not be negative");
  }
  // Two more faults of other kinds, a missing field and an open quote, bring the total to 24:
  // twenty are shown and four counted.
  file += "short,0.01\n\"open,0.01,1\n";
  ASSERT_EQ(named_lines.size(), 22u);
  named_lines.resize(20);
  std::string expected = "refused: ";
  for (const std::string& line : named_lines) expected += line + "\n";
  EXPECT_EQ(read(file), expected + "groups.csv: 4 more refused lines");

  EXPECT_EQ(read("name,loss,load\nA,0.01,10\nB,0.01\nC,0.01,10,x\nD,1:2:1,3\nE,,3\n\"F,0.1,2\n"),
            "refused: groups.csv:3: 2 fields where the header names 3\n"
            "groups.csv:4: 4 fields where the header names 3\n"
            "groups.csv:5:2: a range is taken on the command line only, not in a file\n"
            "groups.csv:6:2: loss is empty\n"
            "groups.csv:7:1: a quoted field without its closing quote");
  // Without a header the first line is already a row, so the numbering of the data starts at 1 and
  // the columns are LOSS and LOAD.
  EXPECT_EQ(read("0.01 10\n0.02\n0 10\n1% 1:3:1\n"),
            "refused: groups.csv:2: a line takes two values, LOSS and LOAD\n"
            "groups.csv:3:1: loss '0' must be above 0\n"
            "groups.csv:4:2: a range is taken on the command line only, not in a file");
}

// A refused header gives one message and nothing about the rows below it, which could not be
// matched to columns.
TEST(commands_groups, AHeaderThatCannotBeReadIsRefusedAlone) {
  // Lets a case set only the fields it is about and still carry the file name.
  const auto with = [](GroupsSettings s) { return named(std::move(s)); };
  const struct {
    std::string file;
    GroupsSettings settings;
    std::string message;
  } cases[] = {
      {"loss,Load,LOAD\n0.01,1,2\n", named(), "1:3: column 'LOAD' is named twice (also column 2)"},
      {"name,load\nA,1\n", named(),
       "1: the columns do not name one question's values: loss and load (lines), lines and load "
       "(loss), lines and loss (load), or lines and carried (offered)"},
      {"loss,load,lines\n0.01,1,2\n", named(),
       "1: the columns do not name one question's values: loss and load (lines), lines and load "
       "(loss), lines and loss (load), or lines and carried (offered)"},
      {"loss,load,lines\n0.01,1,2\n", with({.question = Question::lines}),
       "1:3: 'lines' is a column of the answer"},
      {"loss,load,blocking\n0.01,1,2\n", named(), "1:3: 'blocking' is a column of the answer"},
      {"name,loss\nA,0.01\n", with({.question = Question::lines}),
       "1: no column load: the rows of lines name loss and load"},
      {"loss,calls\n0.01,1\n", named(),
       "1:2: calls go with holding, a column or for the whole run"},
      {"loss,minutes\n0.01,1\n", with({.traffic = holding("180")}),
       "1:2: minutes go with busy_hour_share, a column or for the whole run"},
      {"loss,load,holding\n0.01,1,2\n", named(),
       "1:2: with a holding column the loads are calls: name the column calls"},
      {"loss,calls,holding,busy_hour_share\n0.01,1,2,3\n", named(),
       "1:4: busy_hour_share and holding are two conversions: give one of them"},
      {"loss,calls,holding\n0.01,1,2\n", with({.traffic = holding("180")}),
       "1:3: holding is given for the whole run too"},
      {"loss,calls,holding\n0.01,1,2\n", with({.traffic = {{}, {}, "ccs"}}),
       "1:3: holding and the run's conversion are two conversions: give one of them"},
      {"loss,load,recall,sources\n0.01,1,0.5,3\n", named(),
       "1:4: sources and recall are two models: give one of them"},
      {"loss,load,recall\n0.01,1,0.5\n", with({.model = {{{"recall", "0.1"}}, {}}}),
       "1:3: recall is given for the whole run too"},
      {"loss,load,per_idle_source\n0.01,1,1\n", named(),
       "1:3: per_idle_source is a switch of the whole run, not a column"},
      {"loss,load,\"open\n", named(), "1:3: a quoted field without its closing quote"},
      {"loss,load\n", named(), ": no rows"},
      {"\xEF\xBB\xBF\r\n# nothing\n", named(), ": no rows"},
  };
  for (const auto& c : cases) {
    // A message that brings its own colon gets the bare name, so that ": no rows" does not end up
    // with two.
    const std::string where = c.message.front() == ':' ? "groups.csv" : "groups.csv:";
    EXPECT_EQ(read(c.file, c.settings), "refused: " + where + c.message) << c.file;
  }
}

// The expected rows come from separate command-line calculations, one for each line of the file,
// each given that line's value as if for the whole run.
TEST(commands_groups, AColumnGivesTheRunsValueRowByRow) {
  // One loss and one load make a plan of a single row, so a list of these matches a file line by
  // line.
  const auto lines = [](std::string loss, std::string load, commands::ModelArguments model = {},
                        commands::TrafficArguments traffic = {}) {
    return Arguments{Question::lines, {loss}, {load}, model, traffic};
  };
  // Neighbouring rows differ in recall alone, 0.5 and then 0, so a value carried over from the row
  // before would show. The header's capital letter must not matter.
  EXPECT_EQ(read("loss,load,Recall\n1%,10,0.5\n0.01,10,0\n0.02,30,20%\n"),
            rows_of({lines("0.01", "10", {{{"recall", "0.5"}}, {}}),
                     lines("0.01", "10", {{{"recall", "0"}}, {}}),
                     lines("0.02", "30", {{{"recall", "20%"}}, {}})}));
  // The run's switch applies to all rows while sources changes from row to row: the two sources of
  // a model's settings are joined.
  EXPECT_EQ(read("loss,load,sources\n0.01,5,10\n0.01,5,300\n",
                 named({.model = {{}, {"time_congestion"}}})),
            rows_of({lines("0.01", "5", {{{"sources", "10"}}, {"time_congestion"}}),
                     lines("0.01", "5", {{{"sources", "300"}}, {"time_congestion"}})}));
  // A model's rule on a row's values refuses that row, naming the field it broke.
  const auto refusal = [](const Arguments& args) {
    // std::get throws if the calculation is accepted after all, which fails the test instead of
    // comparing against nothing.
    return std::get<commands::Refusal>(commands::plan_calculation(args));
  };
  EXPECT_EQ(read("loss,load,sources\n0.01,5,10\n0.01,20,10\n"),
            "refused: groups.csv:3:2: " +
                refusal(lines("0.01", "20", {{{"sources", "10"}}, {}})).api_text());
  // A conversion's parameter shows as given, among the file's own columns.
  EXPECT_EQ(without_first_column(read("loss,calls,holding\n1%,1200,180\n0.01,600,3m\n")),
            rows_of({lines("0.01", "1200", {}, holding("180")),
                     lines("0.01", "600", {}, holding("180"))}));
  // The load column keeps the 50000 minutes as given, and erlangs holds the converted traffic: 19%
  // of 50000 is 9500 minutes in the busy hour, and 9500 / 60 = 158.333. The share stays among the
  // file's own columns as 19%.
  EXPECT_EQ(read("name,minutes,busy_hour_share,loss\nX,50000,19%,3%\n", named({.carried = true})),
            "name,busy_hour_share,loss,load,erlangs,lines,blocking,carried,occupancy,reason\r\n"
            "X,19%,0.03,50000,158.333,168,0.0290941,153.727,0.915040,\r\n");
  // Here the load is the answer, so the conversion runs the other way and the load comes out in
  // calls: 162 calls of 180 seconds are 162 * 180 / 3600 = 8.1 erlangs.
  EXPECT_EQ(read("lines,holding,loss\n15,180,1%\n"),
            "holding,loss,load,erlangs,lines,blocking,reason\r\n180,0.01,162,8.10000,15,"
            "0.00993100,\r\n");
  // A value from a column is checked like the option's, and the refusal points to its field.
  EXPECT_EQ(read("loss,calls,holding\n0.01,1200,0\n"),
            "refused: groups.csv:2:3: holding '0' must be above 0");
  // A time with its unit is the time that the run's option takes: 0.5m is 30 s.
  const commands::ModelArguments queue_within = {{}, {"queue"}};
  // Each row is compared with a run given the very text of its within field, 0.5m in one and 30 in
  // the other, beside the queue switch and the holding time of the run.
  EXPECT_EQ(read("loss,load,within\n0.2,10,0.5m\n0.2,10,30\n",
                 named({.model = queue_within, .traffic = holding("180")})),
            rows_of({lines("0.2", "10", {{{"within", "0.5m"}}, {"queue"}}, holding("180")),
                     lines("0.2", "10", {{{"within", "30"}}, {"queue"}}, holding("180"))}));
  // A refusal of the run's own, not of a row, is said once.
  EXPECT_EQ(read("loss,load\n0.01,1\n0.01,2\n", named({.traffic = holding("x")})),
            "refused: " + refusal(lines("0.01", "1", {}, holding("x"))).message);
}

// Values of many lengths over more rows than one mark of the kept texts covers: each row keeps
// its own text, REAL and count.
TEST(commands_groups, EveryRowOfALongFileKeepsItsOwnValues) {
  // The texts run from 1 to 14 characters, so a row that took its text from a wrong offset would
  // not match. Percentages, a zero load and a count written as 120.0 are among them.
  const std::vector<std::string> losses = {"0.01", "2%", "0.0125", "0.5%", "0.000123456789"};
  const std::vector<std::string> loads = {"1", "12.5", "0", "100.25", "7.000001", "33"};
  const std::vector<std::string> counts = {"10", "3", "120.0", "1", "45", "1000", "7"};
  std::string lines_file, loss_file;
  std::vector<Arguments> lines_rows, loss_rows;
  // The lists have 5, 6 and 7 entries, with no common factor, so a pair of loss and load returns
  // only after 30 rows and a pair of count and load after 42. Row 8, for example, has loss 0.5%,
  // load 0 and count 3.
  for (std::size_t i = 0; i < 100; ++i) {
    const std::string& loss = losses[i % losses.size()];
    const std::string& load = loads[i % loads.size()];
    const std::string& count = counts[i % counts.size()];
    lines_file += loss + " " + load + "\n";
    lines_rows.push_back({Question::lines, {loss}, {load}});
    loss_file += count + " " + load + "\n";
    loss_rows.push_back({Question::loss, {count}, {load}});
  }
  EXPECT_EQ(read(lines_file), rows_of(lines_rows));
  // Without a header the two values mean LOSS and LOAD unless the settings name another question,
  // so this file needs Question::loss for its first value to be a count of lines.
  EXPECT_EQ(read(loss_file, named({.question = Question::loss})), rows_of(loss_rows));
}

// Reading goes on past the limit, so the refusal can tell how many rows the file has.
TEST(commands_groups, RowsPastTheLimitAreCountedNotKept) {
  std::string file = "loss,load\n";
  // A blank line follows each row and must not count: 7 rows, not 14 lines, stand against the
  // limit of 5.
  for (int i = 0; i < 7; ++i) file += "0.01,10\n\n";
  const auto read = commands::read_groups(named({.most_rows = 5}), file);
  ASSERT_TRUE(std::holds_alternative<GroupsRefusal>(read));
  // The text names only the limit; the full count is in the refusal's rows field.
  EXPECT_EQ(std::get<GroupsRefusal>(read).text(), "groups.csv: more than 5 rows");
  EXPECT_EQ(std::get<GroupsRefusal>(read).rows, 7u);
}

}  // namespace
