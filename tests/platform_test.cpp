// The platform layer through real descriptors: kinds of handle, the error table, the console's
// line ends and the printer target.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include "charset/cp866.h"
#include "platform/codes.h"
#include "stream_fixture.h"

namespace {

using platform::Handle;

// Drives the platform calls against real files, pipes, terminals and device nodes, comparing
// codes, counts and bytes. The helpers hide the out-parameters: request and device_info return the
// value and hand the code out through an optional pointer, while write_bytes returns the code and
// fills in the count. Descriptors, environment and limits belong to the whole process, so the
// order of setup matters: the environment is set before the printer is opened, and reset_console
// follows a new descriptor 0.
class platform_calls : public StreamTest {};

// Reads one request from the handle as a string.
std::string request(Handle handle, std::uint16_t count, std::uint16_t* code = nullptr) {
  // The count must not exceed these 1024 bytes, since nothing here checks it.
  std::uint8_t buffer[1024];
  std::uint16_t got = 0;
  const std::uint16_t result = platform::read_handle(handle, buffer, count, got);
  if (code != nullptr) *code = result;
  return {reinterpret_cast<const char*>(buffer), got};
}

// The size is narrowed to 16 bits, so bytes may hold at most 65535; 65536 would be asked for as 0.
std::uint16_t write_bytes(Handle handle, std::string_view bytes, std::uint16_t& written) {
  return platform::write_handle(handle, reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                static_cast<std::uint16_t>(bytes.size()), written);
}

std::uint16_t device_info(Handle handle, std::uint16_t* code = nullptr) {
  // Starts with all bits set, so a call that left info untouched would fail the comparisons
  // instead of passing as a disk.
  std::uint16_t info = 0xFFFF;
  const std::uint16_t result = platform::get_device_info(handle, info);
  if (code != nullptr) *code = result;
  return info;
}

TEST_F(platform_calls, RegularFilesAreDisksAndEverythingElseIsACharacterDevice) {
  TempFile file;
  Pipe pipe;
  Pty terminal;
  Handle disk = 0, fifo = 0, tty = 0, null = 0;
  ASSERT_EQ(platform::create_file(file.path.c_str(), disk), 0);
  ASSERT_EQ(platform::create_file(pipe.write_path().c_str(), fifo), 0);
  ASSERT_EQ(platform::create_file(terminal.slavepath.c_str(), tty), 0);
  ASSERT_EQ(platform::open_read("/dev/null", null), 0);
  // Only the device bit is checked for a disk; the devices below must match the whole word.
  EXPECT_EQ(device_info(disk) & platform::kDeviceIsChar, 0);
  EXPECT_EQ(device_info(fifo), platform::kDeviceIsChar);
  EXPECT_EQ(device_info(tty), platform::kDeviceIsChar);
  EXPECT_EQ(device_info(null), platform::kDeviceIsChar);
  for (const Handle h : {disk, fifo, tty, null}) EXPECT_EQ(platform::close_handle(h), 0);
  std::uint16_t code = 0;
  // Nothing is opened after the loop, so the old number of disk is still free and cannot name
  // another file.
  device_info(disk, &code);
  EXPECT_EQ(code, platform::kInvalidHandle);  // the handle is closed
}

TEST_F(platform_calls, FailuresMapOntoStreamCodes) {
  TempFile file;
  Handle handle = 0;
  EXPECT_EQ(platform::open_read("/nonexistent-erlang-lines", handle), platform::kFileNotFound);
  EXPECT_EQ(platform::create_file("/nonexistent-erlang-lines/printout", handle),
            platform::kFileNotFound);
  EXPECT_EQ(platform::create_file("/tmp", handle),
            platform::kAccessDenied);  // a directory cannot be created over
  std::uint16_t written = 0;
  EXPECT_EQ(write_bytes(60000, "x", written), platform::kInvalidHandle);
  EXPECT_EQ(platform::close_handle(60000), platform::kInvalidHandle);

  ASSERT_EQ(platform::open_read(file.path.c_str(), handle), 0);
  EXPECT_EQ(write_bytes(handle, "x", written),
            platform::kInvalidHandle);  // opened for reading only
  platform::close_handle(handle);

  // Opening /dev/full succeeds and only writing fails, with ENOSPC, so the code checked comes from
  // the write.
  ASSERT_EQ(platform::create_file("/dev/full", handle), 0);
  EXPECT_EQ(write_bytes(handle, "x", written),
            platform::kOutOfPaper);  // a device that is full is out of paper
  platform::close_handle(handle);
}

TEST_F(platform_calls, AWriteToAClosedPipeFailsWithoutEndingTheProcess) {
  Pipe pipe;
  Handle handle = 0;
  ASSERT_EQ(platform::create_file(pipe.write_path().c_str(), handle), 0);
  // The reader goes only after the handle is open, so it is the write that meets the broken pipe.
  // An unhandled SIGPIPE would end the test program here.
  pipe.close_read();
  std::uint16_t written = 0;
  EXPECT_EQ(write_bytes(handle, "lost", written), platform::kGeneralFailure);
  EXPECT_EQ(written, 0);
  platform::close_handle(handle);
}

TEST_F(platform_calls, AFileThatCannotGrowReportsDiskFull) {
  // The limit holds for the whole process and its hard value cannot be raised again without
  // privilege, so it is set in a child.
  const int code = run_child([] {
    TempFile file;
    // The default action of SIGXFSZ ends the process; ignored, it lets the write return an error.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    Handle handle = 0;
    if (platform::create_file(file.path.c_str(), handle) != 0) return 1;
    std::uint16_t written = 0;
    const std::string block(128, 'x');
    // Of 128 bytes only 100 fit: the first write succeeds with 100, and the second starts at the
    // limit and fails.
    if (write_bytes(handle, block, written) != 0 || written != 100) return 2;  // a short count
    return static_cast<int>(write_bytes(handle, block, written));              // nothing more fits
  });
  EXPECT_EQ(code, platform::kDiskFull);
}

struct LineEndCase {
  // Runs parallel to requests, so both need the same length. An empty chunk types nothing: that
  // request must be met from what earlier chunks left.
  std::vector<std::string> chunks;  // each written to the pipe before one request
  std::uint16_t count;
  std::vector<std::string> requests;
};

TEST_F(platform_calls, ConsoleInputPresentsEveryLineEndAsCrLf) {
  const LineEndCase cases[] = {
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
  for (const LineEndCase& c : cases) {
    Pipe keys;
    ::dup2(keys.in, 0);
    platform::reset_console();
    for (std::size_t i = 0; i < c.chunks.size(); ++i) {
      // The write end stays open here, so a request with nothing left to deliver would wait for
      // ever rather than return empty.
      if (!c.chunks[i].empty()) keys.put(c.chunks[i]);
      EXPECT_EQ(request(0, c.count), c.requests[i]) << c.chunks[0] << " request " << i;
    }
    keys.close_write();
    EXPECT_EQ(request(0, c.count), "") << c.chunks[0];  // end of input
  }
}

TEST_F(platform_calls, OtherHandlesReadTheirBytesUnchanged) {
  Pipe pipe;
  pipe.put("a\nb");
  pipe.close_write();
  Handle handle = 0;
  // The pipe gets a number other than 0, so LF stays one byte: 3 bytes arrive, where the console
  // would deliver 4.
  ASSERT_EQ(platform::open_read(("/dev/fd/" + std::to_string(pipe.in)).c_str(), handle), 0);
  EXPECT_EQ(request(handle, 128), "a\nb");
  platform::close_handle(handle);
}

TEST_F(platform_calls, PrinterIsTheTargetNamedByTheEnvironment) {
  TempFile target;
  {
    // Opened without O_TRUNC and filled beforehand, so the moment the target is emptied can be
    // seen.
    const int fd = ::open(target.path.c_str(), O_WRONLY);
    ASSERT_EQ(::write(fd, "old page", 8), 8);
    ::close(fd);
  }
  Environment printer("ERLANG_LINES_PRINTER", target.path);
  // A UTF-8 locale makes transcoding visible: the row is 9 bytes in CP866 but would be 16 in
  // UTF-8.
  Environment locale("LC_ALL", "C.UTF-8");
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  EXPECT_EQ(target.content(), "old page");  // emptied only by the first byte printed
  // The target is a regular file, yet as the printer it reports itself as a character device.
  EXPECT_EQ(device_info(handle), platform::kDeviceIsChar);
  EXPECT_EQ(platform::set_device_info(handle, platform::kDeviceIsChar | platform::kDeviceRaw), 0);
  EXPECT_EQ(device_info(handle), platform::kDeviceIsChar | platform::kDeviceRaw);
  std::uint16_t written = 0;
  static constexpr auto row866 = u8"ФАМИЛИЯ\r\n"_cp866;
  const std::string_view row = row866.view();
  EXPECT_EQ(write_bytes(handle, row, written), 0);
  EXPECT_EQ(written, row.size());
  EXPECT_EQ(target.content(), row);  // the old page gone; CP866 unchanged, at once
  EXPECT_EQ(platform::finish_printer(), 0);
  platform::close_handle(handle);
}

TEST_F(platform_calls, PrinterAtATerminalGetsCp866Unchanged) {
  Pty terminal;
  Environment printer("ERLANG_LINES_PRINTER", terminal.slavepath);
  Environment locale("LC_ALL", "C.UTF-8");
  Handle handle = 0;
  ASSERT_EQ(platform::create_file("LPT1", handle), 0);
  std::uint16_t written = 0;
  EXPECT_EQ(write_bytes(handle, u8"ИТОГ"_cp866.view(), written), 0);
  // Four letters must arrive as four bytes; transcoded they would be eight.
  EXPECT_EQ(terminal.screen(4), u8"ИТОГ"_cp866.view());
  platform::close_handle(handle);
}

TEST_F(platform_calls, WithoutATargetThereIsNoPrinter) {
  Environment path("PATH", "/nonexistent-erlang-lines");  // and no print spooler either
  Handle handle = 0;
  {
    // The guard's block ends before the next one sets the variable to empty, so unset and empty
    // are tested apart.
    Environment printer("ERLANG_LINES_PRINTER", std::nullopt);
    EXPECT_EQ(platform::create_file("LPT1", handle), platform::kNotReady);
  }
  Environment printer("ERLANG_LINES_PRINTER", "");
  EXPECT_EQ(platform::create_file("LPT1", handle), platform::kNotReady);
}

TEST_F(platform_calls, PrinterTargetIsAPathNotACommand) {
  // The whole string, semicolon included, is one path. Its directory does not exist, hence file
  // not found.
  Environment printer("ERLANG_LINES_PRINTER", "/nonexistent-erlang-lines/lp; touch x");
  Handle handle = 0;
  EXPECT_EQ(platform::create_file("LPT1", handle), platform::kFileNotFound);
}

}  // namespace
