// The result list and the table that PRINTSUMMARY writes, read back from a stream on a file.
#include "results/results.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"
#include "textio/textio.h"

namespace {

constexpr REAL LOSS001 = REAL::FROMBYTES(0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23);     // 0.01
constexpr REAL LOSS00001 = REAL::FROMBYTES(0x73, 0xE2, 0x58, 0x17, 0xB7, 0x51);   // 0.0001
constexpr REAL LOSS00085 = REAL::FROMBYTES(0x7A, 0x06, 0x81, 0x95, 0x43, 0x0B);   // 0.0085
constexpr REAL TEN = REAL::FROMBYTES(0x84, 0x00, 0x00, 0x00, 0x00, 0x20);         // 10
constexpr REAL TWENTY = REAL::FROMBYTES(0x85, 0x00, 0x00, 0x00, 0x00, 0x20);      // 20
constexpr REAL LOAD123456 = REAL::FROMBYTES(0x84, 0x98, 0xDD, 0x93, 0x87, 0x45);  // 12.3456
constexpr REAL LOAD10000 = REAL::FROMBYTES(0x8E, 0x00, 0x00, 0x00, 0x40, 0x1C);   // 10000

using expected::HEADING;

class results_test : public ::testing::Test {
 protected:
  void SetUp() override {
    INOUTRES = 0;
    CLEARRESULTS();
  }

  // What PRINTSUMMARY writes for the surname, through a stream on a file.
  static std::string PRINTED(std::string_view surname) {
    const std::string path = runner::TEMPFILE();
    TEXT f;
    ASSIGNSTREAM(f, path);
    OPENOUTPUT(f);
    PRINTSUMMARY(f, surname);
    CLOSESTREAM(f);
    std::string bytes = runner::READFILE(path);
    unlink(path.c_str());
    return bytes;
  }
};

TEST_F(results_test, entries_stand_in_the_order_stored_and_equal_ones_stay) {
  STORERESULT(LOSS001, TEN, 18);
  STORERESULT(LOSS001, TWENTY, 30);
  STORERESULT(LOSS001, TEN, 18);
  ASSERT_EQ(N, 3);
  EXPECT_EQ(ZP[1], LOSS001);
  EXPECT_EQ(ZA[1], TEN);
  EXPECT_EQ(ZV[1], 18);
  EXPECT_EQ(ZA[2], TWENTY);
  EXPECT_EQ(ZV[2], 30);
  EXPECT_EQ(ZA[3], TEN);
  EXPECT_EQ(ZV[3], 18);
  CLEARRESULTS();
  EXPECT_EQ(N, 0);
  STORERESULT(LOSS00001, TWENTY, 7);
  EXPECT_EQ(ZP[1], LOSS00001);
}

// Three decimals rounded half up; a value wider than its field pushes the row to the right.
TEST_F(results_test, rows_keep_their_fields_and_grow_with_wide_values) {
  struct ROW {
    REAL loss, load;
    std::int16_t lines;
    std::string text;
  };
  const std::string S12(12, ' '), S10(10, ' '), S7(7, ' ');
  const ROW rows[] = {
      {LOSS001, TEN, 18, S12 + "0.010" + S10 + "  10.000" + S7 + "    18"},
      {LOSS00001, LOAD123456, 32767, S12 + "0.000" + S10 + "  12.346" + S7 + " 32767"},
      {LOSS00085, TWENTY, 5, S12 + "0.009" + S10 + "  20.000" + S7 + "     5"},
      {TEN, LOAD10000, 1, S12 + "10.000" + S10 + "10000.000" + S7 + "     1"},
  };
  std::string expected = std::string(40, ' ') + "Surname\r\n" + HEADING;
  for (const ROW& r : rows) {
    STORERESULT(r.loss, r.load, r.lines);
    expected += r.text + "\r\n";
  }
  EXPECT_EQ(PRINTED("Surname"), expected);
}

TEST_F(results_test, a_full_list_prints_102_lines_under_an_empty_surname) {
  for (int i = 0; i < MAXRESULTS; ++i) STORERESULT(LOSS001, TEN, static_cast<std::int16_t>(i));
  const std::string printed = PRINTED("");
  const std::string lastrow = std::string(12, ' ') + "0.010" + std::string(10, ' ') + "  10.000" +
                              std::string(7, ' ') + "    99\r\n";
  std::size_t lines = 0;
  for (char c : printed) lines += c == '\n';
  EXPECT_EQ(lines, 102u);
  EXPECT_EQ(printed.substr(0, 42 + HEADING.size()), std::string(40, ' ') + "\r\n" + HEADING);
  ASSERT_GE(printed.size(), lastrow.size());
  EXPECT_EQ(printed.substr(printed.size() - lastrow.size()), lastrow);
}

// A full list takes nothing more, whatever its caller does: entry 100 stays the last one.
TEST_F(results_test, a_full_list_takes_no_more) {
  for (int i = 1; i <= MAXRESULTS; ++i) STORERESULT(LOSS001, TEN, static_cast<std::int16_t>(i));
  for (int i = 0; i < 3; ++i) STORERESULT(LOSS00001, TWENTY, 7);
  EXPECT_EQ(N, MAXRESULTS);
  EXPECT_EQ(ZP[100], LOSS001);
  EXPECT_EQ(ZA[100], TEN);
  EXPECT_EQ(ZV[100], 100);
}

}  // namespace
