// erlang-lines end to end over pipes: the console bytes in CP866, the printer file and the exit
// code of whole sessions, each case read as data.
#include <gtest/gtest.h>

#include <string>

#include "tests/dialogue_session.h"
#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

runner::RESULT RUN(const std::string& input, const runner::OPTIONS& options = {}) {
  return runner::RUN(ERLANG_LINES, input, options);
}

const std::string FIO = STR(u8"Иванов"_cp866);
// The worked example: 0.01 and 10 give 18, the same loss and 20 give 30, both remembered.
const std::string EXAMPLEIN = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\ny\r\n20\r\ny\r\nn\r\n";
const std::string EXAMPLEOUT =
    START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN + SAME + LOAD + LINES(30) + REMEMBER + AGAIN;
const std::string EXAMPLETABLE =
    SURNAMELINE(FIO) + HEADING + ROW("0.010", "10.000", 18) + ROW("0.010", "20.000", 30);
const std::string ONEROW = SURNAMELINE(FIO) + HEADING + ROW("0.010", "10.000", 18);

TEST(dialogue_test, paths_through_the_dialogue) {
  CHECK({
      {"worked example", EXAMPLEIN, EXAMPLEOUT, EXAMPLETABLE},
      {"nothing remembered sends nothing to the printer", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN, ""},
      {"no to the same loss asks for the loss again",
       FIO + "\r\n0.01\r\n10\r\nn\r\nY\r\nN\r\n0.02\r\n5\r\nyes\r\nno\r\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN + SAME + LOSS + LOAD + LINES(10) +
           REMEMBER + AGAIN,
       SURNAMELINE(FIO) + HEADING + ROW("0.020", "5.000", 10)},
      {"an empty reply to a question eats the next line", FIO + "\r\n0.01\r\n10\r\n\r\ny\r\nn\r\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN, ""},
      {"an empty reply to the last question is no", FIO + "\r\n0.01\r\n10\r\ny\r\n\r\ny\r\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN, ONEROW},
      {"blank lines and spaces before a number, a second number dropped",
       FIO + "\r\n\r\n   \r\n  0.01 0.5\r\n\t10 20\r\ny\r\nn\r\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN, ONEROW},
      {"line ends of LF alone", FIO + "\n0.01\n10\ny\nn\n",
       START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN, ONEROW},
  });
}

// A redirected output receives its last bytes when the run ends.
TEST(dialogue_test, a_redirected_output_gets_every_byte) {
  runner::OPTIONS tofile;
  tofile.outputtofile = true;
  CHECK({{"worked example", EXAMPLEIN, EXAMPLEOUT, EXAMPLETABLE}}, tofile);
}

TEST(dialogue_test, yes_only_for_Y_or_y_first) {
  const struct {
    std::string reply;
    bool yes;
  } replies[] = {{"y", true},
                 {"Y", true},
                 {"yes", true},
                 {"Yn", true},
                 {"n", false},
                 {"N", false},
                 {" y", false},
                 {"1", false},
                 {"x", false},
                 {STR(u8"д"_cp866), false},
                 {STR(u8"Д"_cp866), false}};
  for (const auto& r : replies) {
    const runner::RESULT run = RUN(FIO + "\r\n0.01\r\n10\r\n" + r.reply + "\r\nn\r\n");
    EXPECT_EQ(run.output, START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN) << r.reply;
    EXPECT_EQ(run.printer, r.yes ? ONEROW : "") << r.reply;
  }
}

TEST(dialogue_test, surname_as_typed_up_to_20_characters) {
  const struct {
    std::string typed;
    std::string printed;
  } surnames[] = {
      {"", ""},
      {"  Sidorov A.", "  Sidorov A."},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRST"},
      {STR(u8"Щукина-Ёлкина Юлия Эдуардовна"_cp866), STR(u8"Щукина-Ёлкина Юлия Э"_cp866)},
  };
  for (const auto& s : surnames) {
    const runner::RESULT run = RUN(s.typed + "\r\n0.01\r\n10\r\ny\r\nn\r\n");
    EXPECT_EQ(run.output, START + LOSS + LOAD + LINES(18) + REMEMBER + AGAIN) << s.typed;
    EXPECT_EQ(run.printer, SURNAMELINE(s.printed) + HEADING + ROW("0.010", "10.000", 18))
        << s.typed;
  }
}

// Three decimals rounded half up on the printout; wide values push their row to the right.
TEST(dialogue_test, printed_rows) {
  const struct {
    std::string loss, load;
    int lines;
    std::string row;
  } rows[] = {
      {"0.0001", "1", 7, ROW("0.000", "1.000", 7)},
      {"0.0085", "1", 5, ROW("0.009", "1.000", 5)},
      {"0.01", "0", 1, ROW("0.010", "0.000", 1)},
      {"10", "5", 1, SP(12) + "10.000" + SP(10) + "   5.000" + SP(7) + "     1\r\n"},
      {"1", "10000", 1, SP(12) + "1.000" + SP(10) + "10000.000" + SP(7) + "     1\r\n"},
      {"5E-1", "1", 2, ROW("0.500", "1.000", 2)},
  };
  for (const auto& r : rows) {
    const runner::RESULT run = RUN("X\r\n" + r.loss + "\r\n" + r.load + "\r\ny\r\nn\r\n");
    EXPECT_EQ(run.output, START + LOSS + LOAD + LINES(r.lines) + REMEMBER + AGAIN) << r.loss;
    EXPECT_EQ(run.printer, SURNAMELINE("X") + HEADING + r.row) << r.loss;
  }
}

}  // namespace
