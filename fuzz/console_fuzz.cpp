// The console input side on arbitrary bytes. Each input is the whole of the standard input,
// twice: once for a run of the program in-process (start-up and the dialogue, which must end with
// exit code 0 when its input ends), and once for the stream reads driven directly, which must
// reach the end of input in a bounded number of reads. The standard output goes to /dev/null and
// the printer is /dev/null. A file is no terminal, so the decoding that a UTF-8 terminal's input
// goes through is driven on its own over the same bytes, in requests of the sizes they choose.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dialogue/dialogue.h"
#include "dialogue/termination.h"
#include "platform/codes.h"
#include "platform/platform.h"
#include "platform/test_seam.h"
#include "textio/textio.h"

using namespace numbers;

using namespace textio;  // the streams' vocabulary, as the dialogue speaks it

namespace {

constexpr std::uint8_t kCr = 13;

// What end_process hands over instead of ending the fuzzer's process.
struct Ended {
  std::uint8_t code;
};

// The descriptors the fuzzer's process had as its console, and the sink for the program's output.
int saved_input = -1;
int saved_output = -1;
int null_output = -1;

// Stops the run with a message on the standard error; the fuzzer records the input.
[[noreturn]] void fault(const char* what, unsigned value = 0) {
  std::fprintf(stderr, "console_fuzz: %s (%u)\n", what, value);
  std::abort();
}

// The end-of-process hook: the exit code comes back to the run as an exception.
void throw_ended(std::uint8_t code) {
  throw Ended{code};
}

// A file in memory holding the bytes, positioned at its start.
int input_file(const std::uint8_t* data, std::size_t size) {
  const int fd = ::memfd_create("console-input", MFD_CLOEXEC);
  if (fd < 0) fault("no memory file");
  for (std::size_t done = 0; done < size;) {
    const ssize_t put = ::write(fd, data + done, size - done);
    if (put <= 0) fault("memory file write");
    done += static_cast<std::size_t>(put);
  }
  return fd;
}

// Makes the input file the standard input from its start and /dev/null the standard output;
// the platform decides both handles anew.
void attach_console(int input) {
  platform::reset_console();
  if (::lseek(input, 0, SEEK_SET) != 0) fault("memory file seek");
  if (::dup2(input, 0) < 0 || ::dup2(null_output, 1) < 0) fault("console redirection");
}

// Gives the fuzzer's process its own console back. The platform's records of the two handles
// are left as they are: the next attach_console forgets them before any use.
void detach_console() {
  if (::dup2(saved_input, 0) < 0 || ::dup2(saved_output, 1) < 0) fault("console restoration");
}

// Runs the program as main does and returns its exit code. The process-wide state that the
// program takes as fresh at its start is made so; the dialogue empties the result list itself.
std::uint8_t run_program() {
  set_inoutres(0);
  dialogue::EXITPROC = nullptr;
  dialogue::EXITCODE = 0;
  dialogue::ERRORADDR = CodeLoc{};
  // Start-up takes SIGINT for the break key, and SIGTERM and SIGHUP to cancel a print job; the
  // fuzzer's own handlers come back afterwards.
  struct sigaction fuzzerinterrupt {
  }, fuzzerterminate{}, fuzzerhangup{};
  ::sigaction(SIGINT, nullptr, &fuzzerinterrupt);
  ::sigaction(SIGTERM, nullptr, &fuzzerterminate);
  ::sigaction(SIGHUP, nullptr, &fuzzerhangup);
  std::uint8_t code = 0;
  try {
    dialogue::startup();
    dialogue::run();
  } catch (const Ended& ended) {
    code = ended.code;
  }
  ::sigaction(SIGINT, &fuzzerinterrupt, nullptr);
  ::sigaction(SIGTERM, &fuzzerterminate, nullptr);
  ::sigaction(SIGHUP, &fuzzerhangup, nullptr);
  // A process releases the printer's handle when it ends; this one goes on to the next input.
  if (LST.mode == kFmOutput) CLOSESTREAM(LST);
  set_inoutres(0);
  return code;
}

// Only a reply that is not a number may leave a code behind, and it is cleared as the dialogue
// clears it; a regular file as the console input gives no other.
void clear_not_a_number(bool afterreal) {
  if (afterreal && INOUTRES == platform::kInvalidNumber) set_inoutres(0);
  if (INOUTRES != 0) fault("a read of the console input failed", INOUTRES);
}

// A string as READSTRING must leave it: within its capacity, without a CR or a Ctrl-Z.
void check_string(const ShortString& s, std::uint8_t capacity) {
  if (s.length > capacity) fault("a string longer than its capacity", s.length);
  for (const char c : s.view()) {
    const auto b = static_cast<std::uint8_t>(c);
    if (b == kCr || b == kCtrlZ) fault("a string holding its own end", b);
  }
}

// Reads the console input with every read operation in turn until the end of input. Each
// round takes at least one byte of the input before its end (READCHAR takes even a stored
// Ctrl-Z), so more rounds than the input has bytes mean a read that makes no progress.
void read_to_end(std::size_t size, std::uint8_t capacity) {
  set_inoutres(0);
  ASSIGNSTREAM(INPUT, "");
  OPENINPUT(INPUT);
  if (INOUTRES != 0) fault("the console input did not open", INOUTRES);
  const std::size_t limit = 4 * size + 100;
  ShortString text;
  for (std::size_t reads = 0;; reads += 4) {
    if (reads > limit) fault("reads that reach no end of input", static_cast<unsigned>(reads));
    READREAL(INPUT);
    clear_not_a_number(true);
    const std::uint8_t c = READCHAR(INPUT);
    clear_not_a_number(false);
    // At the end of input READCHAR stays put on an empty refill.
    if (c == kCtrlZ && INPUT.position == 0 && INPUT.end == 0) break;
    READSTRING(INPUT, text, capacity);
    clear_not_a_number(false);
    check_string(text, capacity);
    SKIPLINE(INPUT);
    clear_not_a_number(false);
  }
  CLOSESTREAM(INPUT);
  set_inoutres(0);
}

// Decodes the bytes as a UTF-8 terminal's input, request by request: each byte that opens a
// request also sets its length (1 to 8, so that sequences break across requests), and each
// request decodes into a heap block of exactly the room the decoder asks for. Every character
// comes out as at most one byte, a broken or unfinished sequence as one "?".
void decode_to_end(const std::uint8_t* data, std::size_t size) {
  platform::internal::Utf8Decoder decoder;
  std::size_t decoded = 0;
  for (std::size_t from = 0; from < size;) {
    const std::size_t count = std::min<std::size_t>(1 + data[from] % 8, size - from);
    const std::unique_ptr<std::uint8_t[]> in(new std::uint8_t[count]);
    std::copy_n(data + from, count, in.get());
    const std::unique_ptr<std::uint8_t[]> out(new std::uint8_t[count + 1]);
    const std::size_t stored = platform::internal::decode_utf8(decoder, in.get(), count, out.get());
    if (stored > count + 1) fault("a request decoded past its room", static_cast<unsigned>(stored));
    decoded += stored;
    from += count;
  }
  const std::unique_ptr<std::uint8_t[]> last(new std::uint8_t[1]);
  decoded += platform::internal::end_utf8(decoder, last.get());
  if (decoded > size) fault("more characters than bytes", static_cast<unsigned>(decoded));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  saved_input = ::fcntl(0, F_DUPFD_CLOEXEC, 3);
  saved_output = ::fcntl(1, F_DUPFD_CLOEXEC, 3);
  null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved_input < 0 || saved_output < 0 || null_output < 0) fault("no descriptors to work with");
  ::setenv("ERLANG_LINES_PRINTER", "/dev/null", 1);
  platform::set_end_process_hook(throw_ended);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const int input = input_file(data, size);

  attach_console(input);
  const std::uint8_t code = run_program();
  detach_console();
  if (code != 0) fault("the program ended with a code other than 0", code);

  // The first byte also chooses the capacity of the string reads: 0 and 255 included.
  attach_console(input);
  read_to_end(size, size > 0 ? data[0] : 20);
  detach_console();

  ::close(input);

  decode_to_end(data, size);
  return 0;
}
