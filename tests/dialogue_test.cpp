// erlang-lines end to end over pipes: the console bytes in CP866, the printer file and the exit
// code of whole sessions, each case read as data.
#include <gtest/gtest.h>

#include <string>

#include "tests/dialogue_session.h"
#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

// Returns the raw Result for tests that expect the printer bytes to vary with the typed reply,
// surname or numbers. Unlike check(), it compares nothing itself, so a test that also cares about
// the exit code has to look at it.
runner::Result run_dialogue(const std::string& input, const runner::RunOptions& options = {}) {
  return runner::run(ERLANG_LINES, input, options);
}

// Held as CP866 bytes because the same string is typed into the pipe and expected back on the
// printer. It must stay above the strings built from it: constants at namespace scope are
// initialised from top to bottom.
const std::string FIO = str(u8"Иванов"_cp866);
// The worked example: 0.01 and 10 give 18, the same loss and 20 give 30, both remembered.
const std::string kExampleIn = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\ny\r\n20\r\ny\r\nn\r\n";
// Input from a pipe is not echoed, so one prompt follows another with no reply between them. After
// kSame comes kLoad directly: the y keeps the loss of 0.01 and its prompt is skipped.
const std::string kExampleOut = kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain +
                                kSame + kLoad + count_line(30) + kRemember + kAgain;
// The kept loss is printed again in the second row, so each row stands complete.
const std::string kExampleTable = surname_line(FIO) + kHeading + table_row("0.010", "10.000", 18) +
                                  table_row("0.010", "20.000", 30);
// What the printer gets whenever 0.01 and 10 are remembered exactly once.
const std::string kOneRow = surname_line(FIO) + kHeading + table_row("0.010", "10.000", 18);

TEST(dialogue_test, PathsThroughTheDialogue) {
  // In the case where an empty reply eats the next line, the empty line answers the remember
  // question as no and takes the y with it, so the n answers kAgain and ends the run. Had the y
  // been left over, it would have answered kAgain and kSame would show up in the output. In the
  // case of the second number, 0.5 has to be dropped with its line, or it would be taken as the
  // load instead of 10.
  check({
      {"worked example", kExampleIn, kExampleOut, kExampleTable},
      {"nothing remembered sends nothing to the printer", FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain, ""},
      {"no to the same loss asks for the loss again",
       FIO + "\r\n0.01\r\n10\r\nn\r\nY\r\nN\r\n0.02\r\n5\r\nyes\r\nno\r\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain + kSame + kLoss + kLoad +
           count_line(10) + kRemember + kAgain,
       surname_line(FIO) + kHeading + table_row("0.020", "5.000", 10)},
      {"an empty reply to a question eats the next line", FIO + "\r\n0.01\r\n10\r\n\r\ny\r\nn\r\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain, ""},
      {"an empty reply to the last question is no", FIO + "\r\n0.01\r\n10\r\ny\r\n\r\ny\r\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain, kOneRow},
      {"blank lines and spaces before a number, a second number dropped",
       FIO + "\r\n\r\n   \r\n  0.01 0.5\r\n\t10 20\r\ny\r\nn\r\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain, kOneRow},
      {"line ends of LF alone", FIO + "\n0.01\n10\ny\nn\n",
       kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain, kOneRow},
  });
}

// A redirected output receives its last bytes when the run ends.
TEST(dialogue_test, ARedirectedOutputGetsEveryByte) {
  runner::RunOptions tofile;
  tofile.outputtofile = true;
  // The options leave the printer unset, so check() compares the printer bytes here as well as the
  // redirected console bytes.
  check({{"worked example", kExampleIn, kExampleOut, kExampleTable}}, tofile);
}

// The reply under test goes to the remember question, and the n after it ends the run at kAgain. A
// leading space counts as the first character, which is why " y" is a no.
TEST(dialogue_test, YesOnlyForAYFirstInEitherCase) {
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
                 {str(u8"д"_cp866), false},
                 {str(u8"Д"_cp866), false}};
  for (const auto& r : replies) {
    const runner::Result run = run_dialogue(FIO + "\r\n0.01\r\n10\r\n" + r.reply + "\r\nn\r\n");
    // The console bytes are the same for a yes and a no; only the printer file tells them apart.
    EXPECT_EQ(run.output, kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain) << r.reply;
    EXPECT_EQ(run.printer, r.yes ? kOneRow : "") << r.reply;
  }
}

// The cut is counted in characters, which are single bytes in CP866: the 30 typed letters and
// digits stop at T, and the Cyrillic name stops at its 20th character, the Э. Leading spaces are
// kept and count towards the 20.
TEST(dialogue_test, SurnameAsTypedUpTo20Characters) {
  const struct {
    std::string typed;
    std::string printed;
  } surnames[] = {
      {"", ""},
      {"  Sidorov A.", "  Sidorov A."},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", "ABCDEFGHIJKLMNOPQRST"},
      {str(u8"Щукина-Ёлкина Юлия Эдуардовна"_cp866), str(u8"Щукина-Ёлкина Юлия Э"_cp866)},
  };
  for (const auto& s : surnames) {
    const runner::Result run = run_dialogue(s.typed + "\r\n0.01\r\n10\r\ny\r\nn\r\n");
    EXPECT_EQ(run.output, kStart + kLoss + kLoad + count_line(18) + kRemember + kAgain) << s.typed;
    // An empty surname still prints its line, made of the 40 spaces and the line end.
    EXPECT_EQ(run.printer, surname_line(s.printed) + kHeading + table_row("0.010", "10.000", 18))
        << s.typed;
  }
}

// Three decimals rounded half up on the printout; wide values push their row to the right.
TEST(dialogue_test, PrintedRows) {
  // The lines column also pins the search. At a load of 1, one line loses 1/(1+1) = 0.5, and the
  // row typed as 5E-1 expects 2 lines, so a blocking equal to the typed loss is not enough. In the
  // wide rows, 10.000 takes six places in a field of five and 10000.000 nine in a field of eight,
  // and everything after them moves right by one.
  const struct {
    std::string loss, load;
    int lines;
    std::string row;
  } rows[] = {
      {"0.0001", "1", 7, table_row("0.000", "1.000", 7)},
      {"0.0085", "1", 5, table_row("0.009", "1.000", 5)},
      {"0.01", "0", 1, table_row("0.010", "0.000", 1)},
      {"10", "5", 1, sp(12) + "10.000" + sp(10) + "   5.000" + sp(7) + "     1\r\n"},
      {"1", "10000", 1, sp(12) + "1.000" + sp(10) + "10000.000" + sp(7) + "     1\r\n"},
      {"5E-1", "1", 2, table_row("0.500", "1.000", 2)},
  };
  for (const auto& r : rows) {
    const runner::Result run = run_dialogue("X\r\n" + r.loss + "\r\n" + r.load + "\r\ny\r\nn\r\n");
    EXPECT_EQ(run.output, kStart + kLoss + kLoad + count_line(r.lines) + kRemember + kAgain)
        << r.loss;
    EXPECT_EQ(run.printer, surname_line("X") + kHeading + r.row) << r.loss;
  }
}

}  // namespace
