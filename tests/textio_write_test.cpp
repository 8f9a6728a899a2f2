// Output statements: items in fields, when the bytes leave (devices at every statement end, disk
// files in blocks), the printer, and failures that silence every stream.
#include <sys/resource.h>

#include <csignal>

#include "charset/cp866.h"
#include "numbers/numtext.h"
#include "platform/codes.h"
#include "stream_fixture.h"

using namespace numbers;

namespace {

constexpr REAL kOne = REAL::from_bytes(0x81, 0, 0, 0, 0, 0);
constexpr REAL kTen = REAL::from_bytes(0x84, 0, 0, 0, 0, 0x20);
constexpr REAL kHundredth = REAL::from_bytes(0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23);  // 0.01

class writing : public StreamTest {
 protected:
  void TearDown() override {
    // Some tests close f themselves or never open it, and closing a stream that is not open sets a
    // code. The close comes before the base class takes down its part.
    if (f.mode == kFmOutput) CLOSESTREAM(f);
    StreamTest::TearDown();
  }
  // Opens f on the pipe, a character device.
  void open_on_pipe() {
    ASSIGNSTREAM(f, screen.write_path());
    OPENOUTPUT(f);
    ASSERT_EQ(INOUTRES, 0);
    // A flush routine is what makes the stream hand its bytes over at each statement end. For a
    // disk file this field is null.
    ASSERT_NE(f.flush, nullptr);
  }
  // The bytes of one statement of items.
  std::string statement(const std::function<void(TEXT&)>& items) {
    // Needs f open and the pipe already drained; draining at the end leaves the pipe empty for the
    // next call.
    items(f);
    ENDWRITE(f);
    return screen.drain();
  }

  Pipe screen;
  TEXT f;
};

TEST_F(writing, ItemsStandRightAlignedInTheirFields) {
  open_on_pipe();
  // A width is a minimum and never cuts: "ENTER:" in a field of 3 keeps its six characters, and
  // zero or a negative width adds no blanks. The last case writes two items before one ENDWRITE
  // and expects 12 + 5 bytes together.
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
      {[](TEXT& t) { WRITEREAL(t, kHundredth, 5, 3); }, "0.010"},
      {[](TEXT& t) { WRITEREAL(t, kTen, 8, 3); }, "  10.000"},
      {[](TEXT& t) { WRITEREAL(t, kTen, 0, 0); }, "10"},
      {[](TEXT& t) { WRITEREAL(t, kOne, 0, 20); }, "1.00000000000"},  // at most 11 decimals
      {[](TEXT& t) {
         WRITECHAR(t, ' ', 12);
         WRITEREAL(t, kHundredth, 5, 3);
       },
       std::string(12, ' ') + "0.010"},
  };
  for (const auto& c : cases) EXPECT_EQ(statement(c.items), c.expected);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(writing, ScientificNotationTakesItsDigitsFromTheWidth) {
  open_on_pipe();
  const struct {
    std::int16_t width;
    // The digits expected are the width less 6, held between 2 and 11: 12 gives 6, while 4 would
    // give -2 and so gets 2, and 40 would give 34 and gets 11.
    std::int16_t digits;
  } cases[] = {{17, 11}, {12, 6}, {8, 2}, {4, 2}, {0, 2}, {-3, 2}, {40, 11}};
  for (const auto& c : cases) {
    const std::string text(REALTOTEXT(kTen, static_cast<std::int16_t>(-c.digits)).view());
    // The rest of the field is blanks. The difference is taken in int and held at 0, because a
    // text longer than the width would otherwise ask for a string of negative length.
    const std::string field(std::max<int>(c.width - static_cast<int>(text.size()), 0), ' ');
    EXPECT_EQ(statement([&](TEXT& t) { WRITEREAL(t, kTen, c.width, -1); }), field + text)
        << c.width;
  }
}

TEST_F(writing, EndLineWritesCrLf) {
  open_on_pipe();
  ENDLINE(f);
  EXPECT_EQ(screen.drain(), "\r\n");
  // The letters are single CP866 bytes, so the comparison is by bytes and does not depend on the
  // terminal. The number fills a field of 7, five blanks and "18".
  WRITESTRING(f, u8"ЧИСЛО ЛИНИЙ="_cp866.view(), 0);
  WRITEINTEGER(f, 18, 7);
  ENDLINE(f);
  EXPECT_EQ(screen.drain(), std::string(u8"ЧИСЛО ЛИНИЙ="_cp866.view()) + "     18\r\n");
}

TEST_F(writing, ADeviceGetsEachStatementAtItsEnd) {
  open_on_pipe();
  WRITESTRING(f, "Prompt: ", 0);
  // The eight bytes are still in the stream's buffer, which is smaller than a full block, and so
  // nothing has been sent yet.
  EXPECT_EQ(screen.waiting(), 0);
  ENDWRITE(f);
  EXPECT_EQ(screen.drain(), "Prompt: ");
  // A 200-byte statement: one request of 128 bytes while it is written, 72 at its end.
  WRITESTRING(f, std::string(200, 'a'), 0);
  EXPECT_EQ(screen.drain(), std::string(128, 'a'));
  ENDWRITE(f);
  EXPECT_EQ(screen.drain(), std::string(72, 'a'));
}

TEST_F(writing, ADiskFileGetsBlocksOf128AndTheRestAtClose) {
  TempFile file;
  ASSIGNSTREAM(f, file.path);
  OPENOUTPUT(f);
  EXPECT_EQ(f.flush, nullptr);
  const std::string line(50, 'p');
  // Each line is 50 + 2 bytes, so two of them make 104 and stay below the block of 128. The third
  // brings the total to 156: one block goes out and 28 bytes wait for the close.
  for (int i = 0; i < 2; ++i) {
    WRITESTRING(f, line, 0);
    ENDLINE(f);
    EXPECT_EQ(file.content(), "");  // a prompt does not reach the file before its reply
  }
  WRITESTRING(f, line, 0);
  ENDLINE(f);
  std::string all;
  for (int i = 0; i < 3; ++i) all += line + "\r\n";
  EXPECT_EQ(file.content(), all.substr(0, 128));
  CLOSESTREAM(f);
  EXPECT_EQ(file.content(), all);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(writing, CloseWritesWhatIsLeftEvenAfterAFailure) {
  TempFile file;
  ASSIGNSTREAM(f, file.path);
  OPENOUTPUT(f);
  WRITESTRING(f, "kept", 0);
  // A code that is set silences ordinary writes, yet the close must still save the four bytes
  // buffered before it.
  set_inoutres(platform::kInvalidNumber);
  CLOSESTREAM(f);
  EXPECT_EQ(file.content(), "kept");
  EXPECT_EQ(f.mode, kFmClosed);
}

TEST_F(writing, OpeningAnOpenStreamClosesItFirst) {
  open_on_pipe();
  WRITESTRING(f, "first", 0);
  // The second open keeps the assigned name, so the stream is back on the same pipe, where the
  // bytes of the first can be read.
  OPENOUTPUT(f);  // the waiting bytes go out with the close
  EXPECT_EQ(screen.drain(), "first");
  EXPECT_EQ(f.mode, kFmOutput);
  EXPECT_EQ(INOUTRES, 0);
}

TEST_F(writing, AFullDiskSetsCode101) {
  // The size limit and the ignored signal hold for a whole process and are not undone here, so the
  // body goes through run_child instead of running among the other tests.
  const int code = run_child([] {
    TempFile file;
    // By default SIGXFSZ ends a process that writes past its file size limit. Ignored, it lets the
    // write come back short or failed, which is what has to turn into a code.
    std::signal(SIGXFSZ, SIG_IGN);
    // The limit of 100 bytes lies below one block of 128, so the first block written already runs
    // into it.
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    TEXT out;
    ASSIGNSTREAM(out, file.path);
    OPENOUTPUT(out);
    WRITESTRING(out, std::string(128, 'x'), 0);
    return static_cast<int>(INOUTRES);
  });
  EXPECT_EQ(code, platform::kDiskFull);
}

TEST_F(writing, AClosedPipeSetsACodeAndTheProcessGoesOn) {
  open_on_pipe();
  // Writing to a pipe that nobody reads raises SIGPIPE, whose default action ends the process.
  // Reaching the check below shows that the failure came back as a code instead.
  screen.close_read();
  WRITESTRING(f, "lost", 0);
  ENDLINE(f);
  EXPECT_EQ(INOUTRES, platform::kGeneralFailure);
}

TEST_F(writing, ACodeFromOneStreamSilencesAllThree) {
  open_on_pipe();
  typed("0,5\r\nlater\r\n");
  // "0,5" is not a number, so this read on INPUT sets the code that the output stream must then
  // obey.
  READREAL(INPUT);
  ASSERT_EQ(INOUTRES, platform::kInvalidNumber);
  WRITESTRING(f, "not shown", 0);
  ENDLINE(f);
  ENDWRITE(f);
  EXPECT_EQ(screen.waiting(), 0);
  // The silenced items must not even wait in the buffer, or they would appear later, once the code
  // is cleared.
  EXPECT_EQ(f.position, 0);
  EXPECT_EQ(READCHAR(INPUT), kCtrlZ);
  SKIPLINE(INPUT);
  set_inoutres(0);
  // READREAL took the token and left its CR, and the SKIPLINE above took nothing while the code
  // was set.
  EXPECT_EQ(READCHAR(INPUT), 13);  // the reply's line end was never taken
}

TEST_F(writing, GuardsKeepItemsOffStreamsNotOpenForOutput) {
  typed("x");
  WRITECHAR(INPUT, 'x', 1);
  EXPECT_EQ(INOUTRES, platform::kNotOpenForOutput);
  // The code is cleared between the two checks; otherwise the second would pass on what WRITECHAR
  // left behind.
  set_inoutres(0);
  ENDLINE(INPUT);
  EXPECT_EQ(INOUTRES, platform::kNotOpenForOutput);
}

class printer_writing : public writing {};

TEST_F(printer_writing, EachStatementReachesTheTargetAtItsEnd) {
  TempFile target;
  // The variable has to be set before OPENPRINTER, which finds its target through it.
  Environment printer("ERLANG_LINES_PRINTER", target.path);
  OPENPRINTER();
  ASSERT_EQ(INOUTRES, 0);
  EXPECT_EQ(LST.mode, kFmOutput);
  std::uint16_t info = 0;
  platform::get_device_info(LST.handle, info);
  // The target is a temporary file, yet the handle reports a character device. This is why a line
  // is in the file after its ENDLINE and not only after 128 bytes or the close.
  EXPECT_EQ(info, platform::kDeviceIsChar | platform::kDeviceRaw);
  static constexpr auto surname866 = u8"Сидоров"_cp866;
  const std::string_view surname = surname866.view();
  WRITECHAR(LST, ' ', 12);
  WRITESTRING(LST, surname, 0);
  ENDLINE(LST);
  const std::string first = std::string(12, ' ') + std::string(surname) + "\r\n";
  EXPECT_EQ(target.content(), first);
  WRITEINTEGER(LST, 18, 6);
  ENDLINE(LST);
  EXPECT_EQ(target.content(), first + "    18\r\n");
}

TEST_F(printer_writing, WithoutATargetTheOpenFailsAndSilencesTheConsole) {
  Environment printer("ERLANG_LINES_PRINTER", std::nullopt);
  Environment path("PATH", "/nonexistent-erlang-lines");  // and no print spooler either
  // The screen stream is opened before the printer fails, so that its own opening and checks do
  // not meet the code that the failure leaves.
  open_on_pipe();
  OPENPRINTER();
  EXPECT_EQ(INOUTRES, platform::kNotReady);
  EXPECT_EQ(LST.mode, kFmClosed);
  WRITESTRING(f, "banner", 0);
  ENDLINE(f);
  EXPECT_EQ(screen.waiting(), 0);
}

TEST_F(printer_writing, OutOfPaperLosesThatLineAndEveryLaterOne) {
  // On Linux /dev/full opens normally and fails each write for lack of space, so the code appears
  // only when ENDLINE sends the row.
  Environment printer("ERLANG_LINES_PRINTER", "/dev/full");
  OPENPRINTER();
  ASSERT_EQ(INOUTRES, 0);
  WRITESTRING(LST, "row", 0);
  ENDLINE(LST);
  EXPECT_EQ(INOUTRES, platform::kOutOfPaper);
  // The failed row is dropped from the buffer and not kept for another try.
  EXPECT_EQ(LST.position, 0);
}

}  // namespace
