// Replies read from the console input: characters, strings, number tokens and line skipping,
// the end of input, Ctrl-Z, the guards and the silence after a failure.
#include <type_traits>

#include "charset/cp866.h"
#include "platform/codes.h"
#include "stream_fixture.h"

using namespace numbers;

namespace {

constexpr REAL kZero{};
constexpr REAL kFive = REAL::from_bytes(0x83, 0, 0, 0, 0, 0x20);
constexpr REAL kSeven = REAL::from_bytes(0x83, 0, 0, 0, 0, 0x60);
constexpr REAL kTen = REAL::from_bytes(0x84, 0, 0, 0, 0, 0x20);
constexpr REAL kTwelve = REAL::from_bytes(0x84, 0, 0, 0, 0, 0x40);
constexpr REAL kTwelveHalf = REAL::from_bytes(0x84, 0, 0, 0, 0, 0x48);
constexpr REAL kTwenty = REAL::from_bytes(0x85, 0, 0, 0, 0, 0x20);

class reading : public StreamTest {
 protected:
  std::string read_line(std::uint8_t capacity = 255) {
    ShortString s;
    READSTRING(INPUT, s, capacity);
    return std::string(s.view());
  }
};

TEST_F(reading, AnAnswerIsItsFirstCharacter) {
  typed("yes\r\n\r\nignored\r\n x\n");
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

TEST_F(reading, CtrlZStoredIsTakenOnlyByReadChar) {
  typed(
      "\x1A"
      "after");
  ShortString s;
  READSTRING(INPUT, s, 20);
  EXPECT_EQ(s.length, 0);
  SKIPLINE(INPUT);
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), kZero);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(READCHAR(INPUT), kCtrlZ);  // moves past it
  EXPECT_EQ(read_line(), "after");
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(reading, EndOfInputGivesEmptyResultsWithoutACode) {
  typed("last");
  EXPECT_EQ(read_line(), "last");  // what precedes the end
  for (int i = 0; i < 3; ++i) EXPECT_EQ(READCHAR(INPUT), kCtrlZ);
  SKIPLINE(INPUT);
  EXPECT_EQ(read_line(), "");
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), kZero);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(reading, ReadStringStopsAtTheLineEndOrTheCapacity) {
  const std::string thirty = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123";
  typed(thirty + "\r\n\r\n \tx\ny\r\n");
  EXPECT_EQ(read_line(20), thirty.substr(0, 20));
  SKIPLINE(INPUT);  // drops the other 10 and the line end
  EXPECT_EQ(read_line(20), "");
  SKIPLINE(INPUT);                   // takes the empty line's CR LF only
  EXPECT_EQ(read_line(20), " \tx");  // blanks are kept
  SKIPLINE(INPUT);
  EXPECT_EQ(read_line(20), "y");
}

TEST_F(reading, ReadStringKeepsCp866Letters) {
  static constexpr auto surname866 = u8"Петров"_cp866;
  const std::string_view surname = surname866.view();
  typed(std::string(surname) + "\r\n");
  EXPECT_EQ(read_line(20), surname);
}

TEST_F(reading, ANumberIsTheFirstTokenAfterBlankLines) {
  typed("\r\n   \r\n\t 12.5\r\n10 20\r\n\n7\x1A");
  EXPECT_EQ(READREAL(INPUT), kTwelveHalf);
  SKIPLINE(INPUT);
  EXPECT_EQ(READREAL(INPUT), kTen);
  SKIPLINE(INPUT);  // drops the second number with the line end
  bool endofinput = true;
  EXPECT_EQ(READREAL(INPUT, endofinput), kSeven);  // ended by the Ctrl-Z, which stays
  EXPECT_FALSE(endofinput);
  EXPECT_EQ(READCHAR(INPUT), kCtrlZ);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(reading, OnlyTheFirst64CharactersOfATokenCount) {
  const std::string sixtyfour = std::string(63, '0') + "5";
  typed(sixtyfour + "\r\n" + sixtyfour + "123456\r\n");
  EXPECT_EQ(READREAL(INPUT), kFive);
  SKIPLINE(INPUT);
  EXPECT_EQ(READREAL(INPUT), kFive);  // 70 taken, the last 6 dropped
  EXPECT_EQ(READCHAR(INPUT), 13);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(reading, ATokenThatIsNotANumberSetsCode106) {
  // Among them exponents past 32 bits, which are not read as 1 or 1E4.
  for (const char* reply :
       {"0,5\r\n", "abc\r\n", "12x\r\n", "-\r\n", "1E4294967296\r\n", "1E4294967300\r\n"}) {
    set_inoutres(0);
    typed(reply);
    bool endofinput = true;
    EXPECT_EQ(READREAL(INPUT, endofinput), kZero) << reply;
    EXPECT_FALSE(endofinput);
    EXPECT_EQ(INOUTRES, platform::kInvalidNumber) << reply;
  }
  typed("12\r\n");
  set_inoutres(0);
  EXPECT_EQ(READREAL(INPUT), kTwelve);
}

TEST_F(reading, AfterAFailureEveryReadIsEmptyAndTakesNothing) {
  typed("x 20\r\n");
  set_inoutres(platform::kInvalidNumber);
  EXPECT_EQ(READCHAR(INPUT), kCtrlZ);
  EXPECT_EQ(read_line(), "");
  bool endofinput = true;
  EXPECT_EQ(READREAL(INPUT, endofinput), kZero);
  EXPECT_FALSE(endofinput);
  SKIPLINE(INPUT);
  EXPECT_EQ(INOUTRES, platform::kInvalidNumber);
  set_inoutres(0);
  EXPECT_EQ(READCHAR(INPUT), 'x');  // nothing was taken meanwhile
  EXPECT_EQ(READREAL(INPUT), kTwenty);
}

TEST_F(reading, TheConsoleWaitsForALineAfterBlankOnes) {
  Pty terminal;
  console_input(terminal.slave);
  terminal.type("\n   \n");
  terminal.type("20\n");
  EXPECT_EQ(READREAL(INPUT), kTwenty);
  SKIPLINE(INPUT);
  terminal.type("y\n");
  EXPECT_EQ(READCHAR(INPUT), 'y');
}

TEST_F(reading, TheTerminalsEndOfInputKeyEndsANumberReadAtOnce) {
  Pty terminal;
  console_input(terminal.slave);
  terminal.type("  \n\x04");  // a blank line, then the end-of-input key
  terminal.type("5\n");       // already typed: the read must not go on to it
  bool endofinput = false;
  EXPECT_EQ(READREAL(INPUT, endofinput), kZero);
  EXPECT_TRUE(endofinput);
  EXPECT_EQ(READREAL(INPUT), kFive);  // the next read asks the terminal again
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(reading, GuardsAndTheLifeOfAStream) {
  TEXT never;
  OPENINPUT(never);
  EXPECT_EQ(INOUTRES, platform::kNotAssigned);

  set_inoutres(0);
  TEXT closed;
  ASSIGNSTREAM(closed, "");
  EXPECT_EQ(closed.mode, kFmClosed);
  CLOSESTREAM(closed);
  EXPECT_EQ(INOUTRES, platform::kNotOpen);

  set_inoutres(0);
  TEXT out;
  ASSIGNSTREAM(out, "/dev/null");
  OPENOUTPUT(out);
  EXPECT_EQ(READCHAR(out), kCtrlZ);
  EXPECT_EQ(INOUTRES, platform::kNotOpenForInput);
  CLOSESTREAM(out);

  set_inoutres(0);
  TEXT missing;
  ASSIGNSTREAM(missing, "/nonexistent-erlang-lines");
  OPENINPUT(missing);
  EXPECT_EQ(INOUTRES, platform::kFileNotFound);
  EXPECT_EQ(missing.mode, kFmClosed);
}

TEST_F(reading, ClosingTheConsoleKeepsItsHandleOpen) {
  typed("a");
  CLOSESTREAM(INPUT);
  EXPECT_EQ(INPUT.mode, kFmClosed);
  EXPECT_EQ(INOUTRES, 0);
  EXPECT_NE(::fcntl(0, F_GETFD), -1);
}

// A stream's buffer reference points into its own record: a copy would write into the buffer
// of the stream it was copied from.
static_assert(!std::is_copy_constructible_v<TEXT> && !std::is_copy_assignable_v<TEXT> &&
              !std::is_move_constructible_v<TEXT> && !std::is_move_assignable_v<TEXT>);

TEST_F(reading, ANameLongerThan79CharactersIsCut) {
  TEXT f;
  ASSIGNSTREAM(f, std::string(100, 'n'));
  EXPECT_EQ(std::string_view(f.name.data()), std::string(79, 'n'));
  EXPECT_EQ(f.buffer, f.storage.data());
  EXPECT_EQ(f.bufsize, 128);
}

}  // namespace
