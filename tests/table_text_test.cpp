// The capacity table written out: the text form's alignment, column groups, pages and marks as
// exact text, and the rows that csv and JSON Lines take.
#include <gtest/gtest.h>

#include <string>

#include "commands/table.h"
#include "commands/writers.h"

namespace {

using commands::CapacityTable;
using commands::Cell;
using commands::TextLayout;

// A reason is told apart by its text, and the notes under the table repeat that text in full.
constexpr const char* kOverflow = "overflow of the 48-bit arithmetic";
constexpr const char* kTooMany = "more than 1,000,000 lines";

// Four rows at three losses; row 3 has two cells without answers for two reasons, row 10 two
// for one.
CapacityTable fixture() {
  // Every row's cells and reasons run parallel to `losses`. An empty Cell goes with a non-empty
  // reason and an answered one with an empty reason, which is what the marks and the notes are
  // made from.
  CapacityTable table;
  table.side = "lines";
  table.losses = {"0.001%", "1%", "40%"};
  table.title = "Title";
  table.rows = {
      {"1", {"1.0000E-05", "0.010101", "0.66666"}, {"", "", ""}},
      {"2", {"0.0044821", "0.15259", "1.9999"}, {"", "", ""}},
      {"3", {Cell{}, "0.45548", Cell{}}, {kOverflow, "", kTooMany}},
      {"10", {Cell{}, "4.4611", Cell{}}, {kOverflow, "", kOverflow}},
  };
  return table;
}

// Each column is as wide as its longest text, with two blanks before it: 5 for the side, then 2 +
// 10, 2 + 8 and 2 + 7, which is 36 in all. Hence a layout of 36 holds the whole table and one of
// 35 does not.
const std::string kHead = "lines      0.001%        1%      40%\n";
const std::string kRows12 =
    "    1  1.0000E-05  0.010101  0.66666\n"
    "    2   0.0044821   0.15259   1.9999\n";
const std::string kRows310 =
    "    3           *   0.45548       **\n"
    "   10           *    4.4611        *\n";
// Marks are numbered by the first appearance of their reason, reading along the rows: row 3 meets
// the overflow at 0.001% and the other reason at 40%.
const std::string kNotes =
    "* overflow of the 48-bit arithmetic\n"
    "** more than 1,000,000 lines\n";

struct TextCase {
  const char* what;
  TextLayout layout;
  std::string text;
};

TEST(table_text, GroupsPagesAndMarks) {
  // The layout is the width and the lines of a page, where 0 means no pages. Title, blank line,
  // heading and four rows take 7 lines; a blank line and two notes make 10, so a page of 9 sends
  // the notes on. With 6 lines, three rows fit under the heading. A group takes at least one
  // column, however narrow the width, and marks stay the same across groups.
  const TextCase cases[] = {
      {"one group", {80, 0}, "Title\n\n" + kHead + kRows12 + kRows310 + "\n" + kNotes},
      {"the whole width taken", {36, 0}, "Title\n\n" + kHead + kRows12 + kRows310 + "\n" + kNotes},
      {"a column past the width",
       {35, 0},
       "Title\n\n"
       "lines      0.001%        1%\n"
       "    1  1.0000E-05  0.010101\n"
       "    2   0.0044821   0.15259\n"
       "    3           *   0.45548\n"
       "   10           *    4.4611\n"
       "\n"
       "lines      40%\n"
       "    1  0.66666\n"
       "    2   1.9999\n"
       "    3       **\n"
       "   10        *\n"
       "\n" +
           kNotes},
      {"narrower than any column",
       {5, 0},
       "Title\n\n"
       "lines      0.001%\n    1  1.0000E-05\n    2   0.0044821\n    3           *\n"
       "   10           *\n\n"
       "lines        1%\n    1  0.010101\n    2   0.15259\n    3   0.45548\n   10    4.4611\n\n"
       "lines      40%\n    1  0.66666\n    2   1.9999\n    3       **\n   10        *\n\n" +
           kNotes},
      {"two rows a page, the notes on a page of their own",
       {80, 5},
       "Title\n\n" + kHead + kRows12 + "\fTitle\n\n" + kHead + kRows310 + "\f" + kNotes},
      {"one page, no room left for the notes",
       {80, 9},
       "Title\n\n" + kHead + kRows12 + kRows310 + "\f" + kNotes},
      {"one page with the notes",
       {80, 10},
       "Title\n\n" + kHead + kRows12 + kRows310 + "\n" + kNotes},
      {"groups start pages of their own",
       {35, 6},
       "Title\n\n"
       "lines      0.001%        1%\n"
       "    1  1.0000E-05  0.010101\n"
       "    2   0.0044821   0.15259\n"
       "    3           *   0.45548\n"
       "\fTitle\n\n"
       "lines      0.001%        1%\n"
       "   10           *    4.4611\n"
       "\fTitle\n\n"
       "lines      40%\n"
       "    1  0.66666\n"
       "    2   1.9999\n"
       "    3       **\n"
       "\fTitle\n\n"
       "lines      40%\n"
       "   10        *\n"
       "\f" +
           kNotes},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(commands::table_text(fixture(), c.layout), c.text) << c.what;
  }
}

TEST(table_text, AnsweredTableHasNoNotes) {
  CapacityTable table = fixture();
  // Rows 3 and 10 hold all the cells without answers. Once they are gone, not only the notes but
  // also the blank line before them must disappear.
  table.rows.resize(2);
  EXPECT_EQ(commands::table_text(table, {80, 0}), "Title\n\n" + kHead + kRows12);
}

TEST(table_text, CsvAndJsonLinesTakeTheRowsWithTheirReasons) {
  // The rows gain a last column, `reasons`, that names the losses each reason applies to. Losses
  // with the same reason are joined, as in "0.001% 40%: overflow...", while different reasons are
  // parted by a semicolon.
  const commands::Table rows = commands::table_rows(fixture());
  const auto csv = commands::csv_writer();
  // An empty cell becomes an empty field. Only row 3 has its reasons in quotes, because the commas
  // of "1,000,000" would otherwise split the field; row 10 has no comma and stays bare.
  EXPECT_EQ(commands::write_table(*csv, rows),
            "lines,0.001%,1%,40%,reasons\r\n"
            "1,1.0000E-05,0.010101,0.66666,\r\n"
            "2,0.0044821,0.15259,1.9999,\r\n"
            "3,,0.45548,,\"0.001%: overflow of the 48-bit arithmetic; 40%: more than 1,000,000 "
            "lines\"\r\n"
            "10,,4.4611,,0.001% 40%: overflow of the 48-bit arithmetic\r\n");
  const auto json = commands::json_lines_writer();
  // The side is written as a number but the loads as strings, which keeps their digits as the
  // table shows them, such as 1.0000E-05. An empty cell or an empty reason becomes null.
  EXPECT_EQ(commands::write_table(*json, rows),
            "{\"lines\":1,\"0.001%\":\"1.0000E-05\",\"1%\":\"0.010101\",\"40%\":\"0.66666\","
            "\"reasons\":null}\n"
            "{\"lines\":2,\"0.001%\":\"0.0044821\",\"1%\":\"0.15259\",\"40%\":\"1.9999\","
            "\"reasons\":null}\n"
            "{\"lines\":3,\"0.001%\":null,\"1%\":\"0.45548\",\"40%\":null,\"reasons\":\"0.001%: "
            "overflow of the 48-bit arithmetic; 40%: more than 1,000,000 lines\"}\n"
            "{\"lines\":10,\"0.001%\":null,\"1%\":\"4.4611\",\"40%\":null,\"reasons\":\"0.001% "
            "40%: overflow of the 48-bit arithmetic\"}\n");
}

}  // namespace
