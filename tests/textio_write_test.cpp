// Output statements: items in fields, when the bytes leave (devices at every statement end, disk
// files in blocks), the printer, and failures that silence every stream.
#include <sys/resource.h>

#include <csignal>

#include "charset/cp866.h"
#include "numbers/numtext.h"
#include "stream_fixture.h"

namespace {

constexpr REAL ONE = REAL::FROMBYTES(0x81, 0, 0, 0, 0, 0);
constexpr REAL TEN = REAL::FROMBYTES(0x84, 0, 0, 0, 0, 0x20);
constexpr REAL HUNDREDTH = REAL::FROMBYTES(0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23);  // 0.01

class WRITING : public STREAMTEST {
 protected:
  void TearDown() override {
    if (f.mode == FMOUTPUT) CLOSESTREAM(f);
    STREAMTEST::TearDown();
  }
  // Opens f on the pipe, a character device.
  void OPENONPIPE() {
    ASSIGNSTREAM(f, screen.WRITEPATH());
    OPENOUTPUT(f);
    ASSERT_EQ(INOUTRES, 0);
    ASSERT_NE(f.flush, nullptr);
  }
  // The bytes of one statement of items.
  std::string STATEMENT(const std::function<void(TEXT&)>& items) {
    items(f);
    ENDWRITE(f);
    return screen.DRAIN();
  }

  PIPE screen;
  TEXT f;
};

TEST_F(WRITING, ItemsStandRightAlignedInTheirFields) {
  OPENONPIPE();
  const struct {
    std::function<void(TEXT&)> items;
    std::string expected;
  } cases[] = {
      {[](TEXT& t) { WRITECHAR(t, ' ', 10); }, std::string(10, ' ')},
      {[](TEXT& t) { WRITECHAR(t, 'x', 1); }, "x"},
      {[](TEXT& t) { WRITECHAR(t, 'x', 0); }, "x"},
      {[](TEXT& t) { WRITECHAR(t, 'x', -5); }, "x"},
      {[](TEXT& t) { WRITESTRING(t, "ENTER:", 10); }, "    ENTER:"},
      {[](TEXT& t) { WRITESTRING(t, "ENTER:", 0); }, "ENTER:"},
      {[](TEXT& t) { WRITESTRING(t, "ENTER:", 3); }, "ENTER:"},
      {[](TEXT& t) { WRITESTRING(t, "", 2); }, "  "},
      {[](TEXT& t) { WRITEINTEGER(t, 12, 7); }, "     12"},
      {[](TEXT& t) { WRITEINTEGER(t, -32768, 3); }, "-32768"},
      {[](TEXT& t) { WRITEINTEGER(t, 18, -1); }, "18"},
      {[](TEXT& t) { WRITEREAL(t, HUNDREDTH, 5, 3); }, "0.010"},
      {[](TEXT& t) { WRITEREAL(t, TEN, 8, 3); }, "  10.000"},
      {[](TEXT& t) { WRITEREAL(t, TEN, 0, 0); }, "10"},
      {[](TEXT& t) { WRITEREAL(t, ONE, 0, 20); }, "1.00000000000"},  // at most 11 decimals
      {[](TEXT& t) {
         WRITECHAR(t, ' ', 12);
         WRITEREAL(t, HUNDREDTH, 5, 3);
       },
       std::string(12, ' ') + "0.010"},
  };
  for (const auto& c : cases) EXPECT_EQ(STATEMENT(c.items), c.expected);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(WRITING, ScientificNotationTakesItsDigitsFromTheWidth) {
  OPENONPIPE();
  const struct {
    std::int16_t width;
    std::int16_t digits;
  } cases[] = {{17, 11}, {12, 6}, {8, 2}, {4, 2}, {0, 2}, {-3, 2}, {40, 11}};
  for (const auto& c : cases) {
    const std::string text(REALTOTEXT(TEN, static_cast<std::int16_t>(-c.digits)).view());
    const std::string field(std::max<int>(c.width - static_cast<int>(text.size()), 0), ' ');
    EXPECT_EQ(STATEMENT([&](TEXT& t) { WRITEREAL(t, TEN, c.width, -1); }), field + text) << c.width;
  }
}

TEST_F(WRITING, EndLineWritesCrLf) {
  OPENONPIPE();
  ENDLINE(f);
  EXPECT_EQ(screen.DRAIN(), "\r\n");
  WRITESTRING(f, u8"ЧИСЛО ЛИНИЙ="_cp866.view(), 0);
  WRITEINTEGER(f, 18, 7);
  ENDLINE(f);
  EXPECT_EQ(screen.DRAIN(), std::string(u8"ЧИСЛО ЛИНИЙ="_cp866.view()) + "     18\r\n");
}

TEST_F(WRITING, ADeviceGetsEachStatementAtItsEnd) {
  OPENONPIPE();
  WRITESTRING(f, "Prompt: ", 0);
  EXPECT_EQ(screen.WAITING(), 0);
  ENDWRITE(f);
  EXPECT_EQ(screen.DRAIN(), "Prompt: ");
  // A 200-byte statement: one request of 128 bytes while it is written, 72 at its end.
  WRITESTRING(f, std::string(200, 'a'), 0);
  EXPECT_EQ(screen.DRAIN(), std::string(128, 'a'));
  ENDWRITE(f);
  EXPECT_EQ(screen.DRAIN(), std::string(72, 'a'));
}

TEST_F(WRITING, ADiskFileGetsBlocksOf128AndTheRestAtClose) {
  TEMPFILE file;
  ASSIGNSTREAM(f, file.path);
  OPENOUTPUT(f);
  EXPECT_EQ(f.flush, nullptr);
  const std::string line(50, 'p');
  for (int i = 0; i < 2; ++i) {
    WRITESTRING(f, line, 0);
    ENDLINE(f);
    EXPECT_EQ(file.CONTENT(), "");  // a prompt does not reach the file before its reply
  }
  WRITESTRING(f, line, 0);
  ENDLINE(f);
  std::string all;
  for (int i = 0; i < 3; ++i) all += line + "\r\n";
  EXPECT_EQ(file.CONTENT(), all.substr(0, 128));
  CLOSESTREAM(f);
  EXPECT_EQ(file.CONTENT(), all);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(WRITING, CloseWritesWhatIsLeftEvenAfterAFailure) {
  TEMPFILE file;
  ASSIGNSTREAM(f, file.path);
  OPENOUTPUT(f);
  WRITESTRING(f, "kept", 0);
  INOUTRES = 106;
  CLOSESTREAM(f);
  EXPECT_EQ(file.CONTENT(), "kept");
  EXPECT_EQ(f.mode, FMCLOSED);
}

TEST_F(WRITING, OpeningAnOpenStreamClosesItFirst) {
  OPENONPIPE();
  WRITESTRING(f, "first", 0);
  OPENOUTPUT(f);  // the waiting bytes go out with the close
  EXPECT_EQ(screen.DRAIN(), "first");
  EXPECT_EQ(f.mode, FMOUTPUT);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(WRITING, AFullDiskSetsCode101) {
  const int code = RUNCHILD([] {
    TEMPFILE file;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TEXT out;
    ASSIGNSTREAM(out, file.path);
    OPENOUTPUT(out);
    WRITESTRING(out, std::string(128, 'x'), 0);
    return static_cast<int>(INOUTRES);
  });
  EXPECT_EQ(code, 101);
}

TEST_F(WRITING, AClosedPipeSetsACodeAndTheProcessGoesOn) {
  OPENONPIPE();
  screen.CLOSEREAD();
  WRITESTRING(f, "lost", 0);
  ENDLINE(f);
  EXPECT_EQ(INOUTRES, 162);
}

TEST_F(WRITING, ACodeFromOneStreamSilencesAllThree) {
  OPENONPIPE();
  TYPED("0,5\r\nlater\r\n");
  READREAL(INPUT);
  ASSERT_EQ(INOUTRES, 106);
  WRITESTRING(f, "not shown", 0);
  ENDLINE(f);
  ENDWRITE(f);
  EXPECT_EQ(screen.WAITING(), 0);
  EXPECT_EQ(f.position, 0);
  EXPECT_EQ(READCHAR(INPUT), CTRLZ);
  SKIPLINE(INPUT);
  INOUTRES = 0;
  EXPECT_EQ(READCHAR(INPUT), 13);  // the reply's line end was never taken
}

TEST_F(WRITING, GuardsKeepItemsOffStreamsNotOpenForOutput) {
  TYPED("x");
  WRITECHAR(INPUT, 'x', 1);
  EXPECT_EQ(INOUTRES, 105);
  INOUTRES = 0;
  ENDLINE(INPUT);
  EXPECT_EQ(INOUTRES, 105);
}

class PRINTER : public WRITING {};

TEST_F(PRINTER, EachStatementReachesTheTargetAtItsEnd) {
  TEMPFILE target;
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", target.path);
  OPENPRINTER();
  ASSERT_EQ(INOUTRES, 0);
  EXPECT_EQ(LST.mode, FMOUTPUT);
  std::uint16_t info = 0;
  platform::GETDEVICEINFO(LST.handle, info);
  EXPECT_EQ(info, platform::DEVICEISCHAR | platform::DEVICERAW);
  static constexpr auto surname866 = u8"Сидоров"_cp866;
  const std::string_view surname = surname866.view();
  WRITECHAR(LST, ' ', 12);
  WRITESTRING(LST, surname, 0);
  ENDLINE(LST);
  const std::string first = std::string(12, ' ') + std::string(surname) + "\r\n";
  EXPECT_EQ(target.CONTENT(), first);
  WRITEINTEGER(LST, 18, 6);
  ENDLINE(LST);
  EXPECT_EQ(target.CONTENT(), first + "    18\r\n");
}

TEST_F(PRINTER, WithoutATargetTheOpenFailsAndSilencesTheConsole) {
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", std::nullopt);
  ENVIRONMENT path("PATH", "/nonexistent-erlang-lines");  // and no print spooler either
  OPENONPIPE();
  OPENPRINTER();
  EXPECT_EQ(INOUTRES, 152);
  EXPECT_EQ(LST.mode, FMCLOSED);
  WRITESTRING(f, "banner", 0);
  ENDLINE(f);
  EXPECT_EQ(screen.WAITING(), 0);
}

TEST_F(PRINTER, OutOfPaperLosesThatLineAndEveryLaterOne) {
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", "/dev/full");
  OPENPRINTER();
  ASSERT_EQ(INOUTRES, 0);
  WRITESTRING(LST, "row", 0);
  ENDLINE(LST);
  EXPECT_EQ(INOUTRES, 159);
  EXPECT_EQ(LST.position, 0);
}

}  // namespace
