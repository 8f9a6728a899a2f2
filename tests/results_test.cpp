// The result list and the table that PRINTSUMMARY writes, read back from a stream on a file.
#include "results/results.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"
#include "textio/textio.h"

using namespace numbers;

using namespace results;
using namespace textio;

namespace {

// Fills the result list through STORERESULT and checks it from two sides: directly in N and the
// arrays ZP, ZA and ZV, and as the bytes that PRINTSUMMARY writes. The printing tests go through
// printout_for, which sends the table to a temporary file and hands back its content. The list
// outlives a single test, so the fixture empties it before each one and the entries count from 1
// again.
constexpr REAL kLoss001 = REAL::from_bytes(0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23);     // 0.01
constexpr REAL kLoss00001 = REAL::from_bytes(0x73, 0xE2, 0x58, 0x17, 0xB7, 0x51);   // 0.0001
constexpr REAL kLoss00085 = REAL::from_bytes(0x7A, 0x06, 0x81, 0x95, 0x43, 0x0B);   // 0.0085
constexpr REAL kTen = REAL::from_bytes(0x84, 0x00, 0x00, 0x00, 0x00, 0x20);         // 10
constexpr REAL kTwenty = REAL::from_bytes(0x85, 0x00, 0x00, 0x00, 0x00, 0x20);      // 20
constexpr REAL kLoad123456 = REAL::from_bytes(0x84, 0x98, 0xDD, 0x93, 0x87, 0x45);  // 12.3456
constexpr REAL kLoad10000 = REAL::from_bytes(0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C);   // 10000

using expected::kHeading;

class results_test : public ::testing::Test {
 protected:
  // The list and the I/O result are not members of the fixture, so a fresh fixture object does not
  // reset them. Without clear_results, the check that N is 3 would also count entries of an
  // earlier test.
  void SetUp() override {
    set_inoutres(0);
    clear_results();
  }

  // What PRINTSUMMARY writes for the surname, through a stream on a file.
  static std::string printout_for(std::string_view surname) {
    const std::string path = runner::temp_file_path();
    TEXT f;
    ASSIGNSTREAM(f, path);
    OPENOUTPUT(f);
    PRINTSUMMARY(f, surname);
    // The stream is closed before the file is read, because read_file opens the path on its own
    // and sees just what has reached the file by then.
    CLOSESTREAM(f);
    std::string bytes = runner::read_file(path);
    unlink(path.c_str());
    return bytes;
  }
};

TEST_F(results_test, EntriesStandInTheOrderStoredAndEqualOnesStay) {
  STORERESULT(kLoss001, kTen, 18);
  STORERESULT(kLoss001, kTwenty, 30);
  STORERESULT(kLoss001, kTen, 18);
  ASSERT_EQ(N, 3);
  EXPECT_EQ(ZP[1], kLoss001);
  EXPECT_EQ(ZA[1], kTen);
  EXPECT_EQ(ZV[1], 18);
  EXPECT_EQ(ZA[2], kTwenty);
  EXPECT_EQ(ZV[2], 30);
  EXPECT_EQ(ZA[3], kTen);
  EXPECT_EQ(ZV[3], 18);
  clear_results();
  EXPECT_EQ(N, 0);
  STORERESULT(kLoss00001, kTwenty, 7);
  EXPECT_EQ(ZP[1], kLoss00001);
}

// Three decimals rounded half up; a value wider than its field pushes the row to the right.
TEST_F(results_test, RowsKeepTheirFieldsAndGrowWithWideValues) {
  struct Row {
    REAL loss, load;
    std::int16_t lines;
    std::string text;
  };
  // The loss ends at column 17, the load at 35 and the lines at 48. In the last row "10.000" is
  // one character too wide and "10000.000" another, so its lines end at column 50.
  const std::string kS12(12, ' '), kS10(10, ' '), kS7(7, ' ');
  const Row rows[] = {
      {kLoss001, kTen, 18, kS12 + "0.010" + kS10 + "  10.000" + kS7 + "    18"},
      {kLoss00001, kLoad123456, 32767, kS12 + "0.000" + kS10 + "  12.346" + kS7 + " 32767"},
      {kLoss00085, kTwenty, 5, kS12 + "0.009" + kS10 + "  20.000" + kS7 + "     5"},
      {kTen, kLoad10000, 1, kS12 + "10.000" + kS10 + "10000.000" + kS7 + "     1"},
  };
  std::string expected = std::string(40, ' ') + "Surname\r\n" + kHeading;
  for (const Row& r : rows) {
    STORERESULT(r.loss, r.load, r.lines);
    expected += r.text + "\r\n";
  }
  EXPECT_EQ(printout_for("Surname"), expected);
}

TEST_F(results_test, AFullListPrints102LinesUnderAnEmptySurname) {
  // The lines run from 0 to 99, so the last row must show 99. The 102 line ends are the surname's,
  // the heading's and those of 100 rows.
  for (int i = 0; i < kMaxResults; ++i) STORERESULT(kLoss001, kTen, static_cast<std::int16_t>(i));
  const std::string printed = printout_for("");
  const std::string lastrow = std::string(12, ' ') + "0.010" + std::string(10, ' ') + "  10.000" +
                              std::string(7, ' ') + "    99\r\n";
  std::size_t lines = 0;
  for (char c : printed) lines += c == '\n';
  EXPECT_EQ(lines, 102u);
  EXPECT_EQ(printed.substr(0, 42 + kHeading.size()), std::string(40, ' ') + "\r\n" + kHeading);
  // Sizes are unsigned: a printout shorter than the row would make the subtraction below wrap
  // around.
  ASSERT_GE(printed.size(), lastrow.size());
  EXPECT_EQ(printed.substr(printed.size() - lastrow.size()), lastrow);
}

// A full list takes nothing more, whatever its caller does: entry 100 stays the last one.
TEST_F(results_test, AFullListTakesNoMore) {
  // Entry i holds i lines, so ZV[100] tells which entry stands there. The three further calls
  // differ in loss, load and lines, so an overwrite would show.
  for (int i = 1; i <= kMaxResults; ++i) STORERESULT(kLoss001, kTen, static_cast<std::int16_t>(i));
  for (int i = 0; i < 3; ++i) STORERESULT(kLoss00001, kTwenty, 7);
  EXPECT_EQ(N, kMaxResults);
  EXPECT_EQ(ZP[100], kLoss001);
  EXPECT_EQ(ZA[100], kTen);
  EXPECT_EQ(ZV[100], 100);
}

}  // namespace
