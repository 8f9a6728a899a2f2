// Replies read from the console input: characters, strings, number tokens and line skipping,
// the end of input, Ctrl-Z, the guards and the silence after a failure.
#include <type_traits>

#include "charset/cp866.h"
#include "stream_fixture.h"

namespace {

constexpr REAL ZERO{};
constexpr REAL FIVE = REAL::FROMBYTES(0x83, 0, 0, 0, 0, 0x20);
constexpr REAL SEVEN = REAL::FROMBYTES(0x83, 0, 0, 0, 0, 0x60);
constexpr REAL TEN = REAL::FROMBYTES(0x84, 0, 0, 0, 0, 0x20);
constexpr REAL TWELVE = REAL::FROMBYTES(0x84, 0, 0, 0, 0, 0x40);
constexpr REAL TWELVEHALF = REAL::FROMBYTES(0x84, 0, 0, 0, 0, 0x48);
constexpr REAL TWENTY = REAL::FROMBYTES(0x85, 0, 0, 0, 0, 0x20);

class READING : public STREAMTEST {
 protected:
  std::string READLINE(std::uint8_t capacity = 255) {
    SHORTSTRING s;
    READSTRING(INPUT, s, capacity);
    return std::string(s.view());
  }
};

TEST_F(READING, AnAnswerIsItsFirstCharacter) {
  TYPED("yes\r\n\r\nignored\r\n x\n");
  EXPECT_EQ(READCHAR(INPUT), 'y');
  SKIPLINE(INPUT);  // drops "es" and the line end
  // An empty reply: READCHAR gives the CR; SKIPLINE takes its LF and the whole next line.
  EXPECT_EQ(READCHAR(INPUT), 13);
  SKIPLINE(INPUT);
  EXPECT_EQ(READCHAR(INPUT), ' ');  // a leading space is the answer
  EXPECT_EQ(READCHAR(INPUT), 'x');
  EXPECT_EQ(READCHAR(INPUT), 13);  // the console's LF came as CR LF
  EXPECT_EQ(READCHAR(INPUT), 10);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, CtrlZStoredIsTakenOnlyByReadChar) {
  TYPED(
      "\x1A"
      "after");
  SHORTSTRING s;
  READSTRING(INPUT, s, 20);
  EXPECT_EQ(s.length, 0);
  SKIPLINE(INPUT);
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), ZERO);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(READCHAR(INPUT), CTRLZ);  // moves past it
  EXPECT_EQ(READLINE(), "after");
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, EndOfInputGivesEmptyResultsWithoutACode) {
  TYPED("last");
  EXPECT_EQ(READLINE(), "last");  // what precedes the end
  for (int i = 0; i < 3; ++i) EXPECT_EQ(READCHAR(INPUT), CTRLZ);
  SKIPLINE(INPUT);
  EXPECT_EQ(READLINE(), "");
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), ZERO);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, ReadStringStopsAtTheLineEndOrTheCapacity) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  TYPED(thirty + "\r\n\r\n \tx\ny\r\n");
  EXPECT_EQ(READLINE(20), thirty.substr(0, 20));
  SKIPLINE(INPUT);  // drops the other 10 and the line end
  EXPECT_EQ(READLINE(20), "");
  SKIPLINE(INPUT);                  // takes the empty line's CR LF only
  EXPECT_EQ(READLINE(20), " \tx");  // blanks are kept
  SKIPLINE(INPUT);
  EXPECT_EQ(READLINE(20), "y");
}

TEST_F(READING, ReadStringKeepsCp866Letters) {
  static constexpr auto surname866 = u8"Петров"_cp866;
  const std::string_view surname = surname866.view();
  TYPED(std::string(surname) + "\r\n");
  EXPECT_EQ(READLINE(20), surname);
}

TEST_F(READING, ANumberIsTheFirstTokenAfterBlankLines) {
  TYPED("\r\n   \r\n\t 12.5\r\n10 20\r\n\n7\x1A");
  EXPECT_EQ(READREAL(INPUT), TWELVEHALF);
  SKIPLINE(INPUT);
  EXPECT_EQ(READREAL(INPUT), TEN);
  SKIPLINE(INPUT);  // drops the second number with the line end
  bool endofinput = true;
  EXPECT_EQ(READREAL(INPUT, endofinput), SEVEN);  // ended by the Ctrl-Z, which stays
  EXPECT_FALSE(endofinput);
  EXPECT_EQ(READCHAR(INPUT), CTRLZ);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, OnlyTheFirst64CharactersOfATokenCount) {
  const std::string sixtyfour = std::string(63, '0') + "5";
  TYPED(sixtyfour + "\r\n" + sixtyfour + "123456\r\n");
  EXPECT_EQ(READREAL(INPUT), FIVE);
  SKIPLINE(INPUT);
  EXPECT_EQ(READREAL(INPUT), FIVE);  // 70 taken, the last 6 dropped
  EXPECT_EQ(READCHAR(INPUT), 13);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, ATokenThatIsNotANumberSetsCode106) {
  for (const char* reply : {"0,5\r\n", "abc\r\n", "12x\r\n", "-\r\n"}) {
    INOUTRES = 0;
    TYPED(reply);
    bool endofinput = true;
    EXPECT_EQ(READREAL(INPUT, endofinput), ZERO) << reply;
    EXPECT_FALSE(endofinput);
    EXPECT_EQ(INOUTRES, 106) << reply;
  }
  TYPED("12\r\n");
  INOUTRES = 0;
  EXPECT_EQ(READREAL(INPUT), TWELVE);
}

TEST_F(READING, AfterAFailureEveryReadIsEmptyAndTakesNothing) {
  TYPED("x 20\r\n");
  INOUTRES = 106;
  EXPECT_EQ(READCHAR(INPUT), CTRLZ);
  EXPECT_EQ(READLINE(), "");
  bool endofinput = true;
  EXPECT_EQ(READREAL(INPUT, endofinput), ZERO);
  EXPECT_FALSE(endofinput);
  SKIPLINE(INPUT);
  EXPECT_EQ(INOUTRES, 106);
  INOUTRES = 0;
  EXPECT_EQ(READCHAR(INPUT), 'x');  // nothing was taken meanwhile
  EXPECT_EQ(READREAL(INPUT), TWENTY);
}

TEST_F(READING, TheConsoleWaitsForALineAfterBlankOnes) {
  PTY terminal;
  CONSOLEINPUT(terminal.slave);
  terminal.TYPE("\n   \n");
  terminal.TYPE("20\n");
  EXPECT_EQ(READREAL(INPUT), TWENTY);
  SKIPLINE(INPUT);
  terminal.TYPE("y\n");
  EXPECT_EQ(READCHAR(INPUT), 'y');
}

TEST_F(READING, TheTerminalsEndOfInputKeyEndsANumberReadAtOnce) {
  PTY terminal;
  CONSOLEINPUT(terminal.slave);
  terminal.TYPE("  \n\x04");  // a blank line, then the end-of-input key
  terminal.TYPE("5\n");       // already typed: the read must not go on to it
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), ZERO);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(READREAL(INPUT), FIVE);  // the next read asks the terminal again
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(READING, GuardsAndTheLifeOfAStream) {
  TEXT never;
  OPENINPUT(never);
  EXPECT_EQ(INOUTRES, 102);

  INOUTRES = 0;
  TEXT closed;
  ASSIGNSTREAM(closed, "");
  EXPECT_EQ(closed.mode, FMCLOSED);
  CLOSESTREAM(closed);
  EXPECT_EQ(INOUTRES, 103);

  INOUTRES = 0;
  TEXT out;
  ASSIGNSTREAM(out, "/dev/null");
  OPENOUTPUT(out);
  EXPECT_EQ(READCHAR(out), CTRLZ);
  EXPECT_EQ(INOUTRES, 104);
  CLOSESTREAM(out);

  INOUTRES = 0;
  TEXT missing;
  ASSIGNSTREAM(missing, "/nonexistent-erlang-lines");
  OPENINPUT(missing);
  EXPECT_EQ(INOUTRES, 2);
  EXPECT_EQ(missing.mode, FMCLOSED);
}

TEST_F(READING, ClosingTheConsoleKeepsItsHandleOpen) {
  TYPED("a");
  CLOSESTREAM(INPUT);
  EXPECT_EQ(INPUT.mode, FMCLOSED);
  EXPECT_EQ(INOUTRES, 0);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
}

// A stream's buffer reference points into its own record: a copy would write into the buffer
// of the stream it was copied from.
static_assert(!std::is_copy_constructible_v<TEXT> && !std::is_copy_assignable_v<TEXT> &&
              !std::is_move_constructible_v<TEXT> && !std::is_move_assignable_v<TEXT>);

TEST_F(READING, ANameLongerThan79CharactersIsCut) {
  TEXT f;
  ASSIGNSTREAM(f, std::string(100, 'n'));
  EXPECT_EQ(std::string_view(f.name.data()), std::string(79, 'n'));
  EXPECT_EQ(f.buffer, f.storage.data());
  EXPECT_EQ(f.bufsize, 128);
}

}  // namespace
