// The platform layer through real descriptors: kinds of handle, the error table, the console's
// line ends and the printer target.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "charset/cp866.h"
#include "stream_fixture.h"

namespace {

using platform::HANDLE;

class PLATFORM : public STREAMTEST {};

// Reads one request from the handle as a string.
std::string REQUEST(HANDLE handle, std::uint16_t count, std::uint16_t* code = nullptr) {
  std::uint8_t buffer[1024];
  std::uint16_t got = 0;
  const std::uint16_t result = platform::READ(handle, buffer, count, got);
  if (code != nullptr) *code = result;
  return {reinterpret_cast<const char*>(buffer), got};
}

std::uint16_t WRITEBYTES(HANDLE handle, std::string_view bytes, std::uint16_t& written) {
  return platform::WRITE(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                         static_cast<std::uint16_t>(bytes.size()), written);
}

std::uint16_t INFO(HANDLE handle, std::uint16_t* code = nullptr) {
  std::uint16_t info = 0xFFFF;
  const std::uint16_t result = platform::GETDEVICEINFO(handle, info);
  if (code != nullptr) *code = result;
  return info;
}

TEST_F(PLATFORM, RegularFilesAreDisksAndEverythingElseIsACharacterDevice) {
  TEMPFILE file;
  PIPE pipe;
  PTY terminal;
  HANDLE disk = 0, fifo = 0, tty = 0, null = 0;
  ASSERT_EQ(platform::CREATE(file.path.c_str(), disk), 0);
  ASSERT_EQ(platform::CREATE(pipe.WRITEPATH().c_str(), fifo), 0);
  ASSERT_EQ(platform::CREATE(terminal.slavepath.c_str(), tty), 0);
  ASSERT_EQ(platform::OPENREAD("/dev/null", null), 0);
  EXPECT_EQ(INFO(disk) & platform::DEVICEISCHAR, 0);
  EXPECT_EQ(INFO(fifo), platform::DEVICEISCHAR);
  EXPECT_EQ(INFO(tty), platform::DEVICEISCHAR);
  EXPECT_EQ(INFO(null), platform::DEVICEISCHAR);
  for (const HANDLE h : {disk, fifo, tty, null}) EXPECT_EQ(platform::CLOSE(h), 0);
  std::uint16_t code = 0;
  INFO(disk, &code);
  EXPECT_EQ(code, 6);  // the handle is closed
}

TEST_F(PLATFORM, FailuresMapOntoStreamCodes) {
  TEMPFILE file;
  HANDLE handle = 0;
  EXPECT_EQ(platform::OPENREAD("/nonexistent-erlang-lines", handle), 2);
  EXPECT_EQ(platform::CREATE("/nonexistent-erlang-lines/printout", handle), 2);
  EXPECT_EQ(platform::CREATE("/tmp", handle), 5);  // a directory cannot be created over
  std::uint16_t written = 0;
  EXPECT_EQ(WRITEBYTES(60000, "x", written), 6);
  EXPECT_EQ(platform::CLOSE(60000), 6);

  ASSERT_EQ(platform::OPENREAD(file.path.c_str(), handle), 0);
  EXPECT_EQ(WRITEBYTES(handle, "x", written), 6);  // opened for reading only
  platform::CLOSE(handle);

  ASSERT_EQ(platform::CREATE("/dev/full", handle), 0);
  EXPECT_EQ(WRITEBYTES(handle, "x", written), 159);  // a device that is full is out of paper
  platform::CLOSE(handle);
}

TEST_F(PLATFORM, AWriteToAClosedPipeFailsWithoutEndingTheProcess) {
  PIPE pipe;
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE(pipe.WRITEPATH().c_str(), handle), 0);
  pipe.CLOSEREAD();
  std::uint16_t written = 0;
  EXPECT_EQ(WRITEBYTES(handle, "lost", written), 162);
  EXPECT_EQ(written, 0);
  platform::CLOSE(handle);
}

TEST_F(PLATFORM, AFileThatCannotGrowReportsDiskFull) {
  const int code = RUNCHILD([] {
    TEMPFILE file;
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    HANDLE handle = 0;
    if (platform::CREATE(file.path.c_str(), handle) != 0) return 1;
    std::uint16_t written = 0;
    const std::string block(128, 'x');
    if (WRITEBYTES(handle, block, written) != 0 || written != 100) return 2;  // a short count
    return static_cast<int>(WRITEBYTES(handle, block, written));              // nothing more fits
  });
  EXPECT_EQ(code, 101);
}

struct LINEENDCASE {
  std::vector<std::string> chunks;  // each written to the pipe before one request
  std::uint16_t count;
  std::vector<std::string> requests;
};

TEST_F(PLATFORM, ConsoleInputPresentsEveryLineEndAsCrLf) {
  const LINEENDCASE cases[] = {
      {{"abc\n"}, 128, {"abc\r\n"}},
      {{"abc\r\n"}, 128, {"abc\r\n"}},
      {{"\n\n"}, 128, {"\r\n\r\n"}},
      {{"a\rb\n"}, 128, {"a\rb\r\n"}},
      // The added CR takes room: what does not fit waits for the next request.
      {{"abc\n", ""}, 4, {"abc\r", "\n"}},
      {{"\n\n\n", "", ""}, 2, {"\r\n", "\r\n", "\r\n"}},
      // A CR at the end of one read and the LF at the start of the next are one line end.
      {{"ab\r", "\ncd\n"}, 128, {"ab\r", "\ncd\r\n"}},
  };
  for (const LINEENDCASE& c : cases) {
    PIPE keys;
    ::dup2(keys.in, 0);
    platform::RESETCONSOLE();
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      if (!c.chunks[i].empty()) keys.PUT(c.chunks[i]);
      EXPECT_EQ(REQUEST(0, c.count), c.requests[i]) << c.chunks[0] << " request " << i;
    }
    keys.CLOSEWRITE();
    EXPECT_EQ(REQUEST(0, c.count), "") << c.chunks[0];  // end of input
  }
}

TEST_F(PLATFORM, OtherHandlesReadTheirBytesUnchanged) {
  PIPE pipe;
  pipe.PUT("a\nb");
  pipe.CLOSEWRITE();
  HANDLE handle = 0;
  ASSERT_EQ(platform::OPENREAD(("/dev/fd/" + std::to_string(pipe.in)).c_str(), handle), 0);
  EXPECT_EQ(REQUEST(handle, 128), "a\nb");
  platform::CLOSE(handle);
}

TEST_F(PLATFORM, PrinterIsTheTargetNamedByTheEnvironment) {
  TEMPFILE target;
  {
    const int fd = ::open(target.path.c_str(), O_WRONLY);
    ASSERT_EQ(::write(fd, "old page", 8), 8);
    ::close(fd);
  }
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", target.path);
  ENVIRONMENT locale("LC_ALL", "C.UTF-8");
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  EXPECT_EQ(target.CONTENT(), "old page");  // emptied only by the first byte printed
  EXPECT_EQ(INFO(handle), platform::DEVICEISCHAR);
  EXPECT_EQ(platform::SETDEVICEINFO(handle, platform::DEVICEISCHAR | platform::DEVICERAW), 0);
  EXPECT_EQ(INFO(handle), platform::DEVICEISCHAR | platform::DEVICERAW);
  std::uint16_t written = 0;
  static constexpr auto row866 = u8"ФАМИЛИЯ\r\n"_cp866;
  const std::string_view row = row866.view();
  EXPECT_EQ(WRITEBYTES(handle, row, written), 0);
  EXPECT_EQ(written, row.size());
  EXPECT_EQ(target.CONTENT(), row);  // the old page gone; CP866 unchanged, at once
  EXPECT_EQ(platform::FINISHPRINTER(), 0);
  platform::CLOSE(handle);
}

TEST_F(PLATFORM, PrinterAtATerminalGetsCp866Unchanged) {
  PTY terminal;
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", terminal.slavepath);
  ENVIRONMENT locale("LC_ALL", "C.UTF-8");
  HANDLE handle = 0;
  ASSERT_EQ(platform::CREATE("LPT1", handle), 0);
  std::uint16_t written = 0;
  EXPECT_EQ(WRITEBYTES(handle, u8"ИТОГ"_cp866.view(), written), 0);
  EXPECT_EQ(terminal.SCREEN(4), u8"ИТОГ"_cp866.view());
  platform::CLOSE(handle);
}

TEST_F(PLATFORM, WithoutATargetThereIsNoPrinter) {
  ENVIRONMENT path("PATH", "/nonexistent-erlang-lines");  // and no print spooler either
  HANDLE handle = 0;
  {
    ENVIRONMENT printer("ERLANG_LINES_PRINTER", std::nullopt);
    EXPECT_EQ(platform::CREATE("LPT1", handle), 152);
  }
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", "");
  EXPECT_EQ(platform::CREATE("LPT1", handle), 152);
}

TEST_F(PLATFORM, PrinterTargetIsAPathNotACommand) {
  ENVIRONMENT printer("ERLANG_LINES_PRINTER", "/nonexistent-erlang-lines/lp; touch x");
  HANDLE handle = 0;
  EXPECT_EQ(platform::CREATE("LPT1", handle), 2);
}

}  // namespace
