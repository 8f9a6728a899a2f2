// Start-up and the termination sequence. Every way out of the process (HALT, the break key,
// RUNERROR from a failing REAL operation) runs the same steps in the same order.
#include "dialogue/termination.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "textio/textio.h"

namespace dialogue {

using namespace numbers;

using namespace textio;  // the streams' vocabulary

std::uint16_t EXITCODE = 0;
CodeLoc ERRORADDR{};
void (*EXITPROC)() = nullptr;
bool printer_open = false;

namespace {

// The break key ends the run at once, without a report and without the summary.
void on_break() {
  HALT(255);
}

// Runs the exit procedures; each may hook the next one into EXITPROC before it returns.
void run_exit_chain() {
  while (EXITPROC != nullptr) {
    void (*const proc)() = EXITPROC;
    EXITPROC = nullptr;
    set_inoutres(0);
    proc();
  }
}

// Puts the four hexadecimal digits of v, most significant first, upper case.
char* put_hex(char* out, std::uint16_t v) {
  for (int shift = 12; shift >= 0; shift -= 4) {
    const unsigned digit = (v >> shift) & 0xFu;
    *out++ = static_cast<char>(digit < 10 ? '0' + digit : 'A' + (digit - 10));
  }
  return out;
}

// The 33-byte report "Runtime error CCC at SSSS:OOOO." CR LF, written outside every stream so
// that it follows all that OUTPUT wrote, also when the streams have failed.
void write_report() {
  std::array<char, 33> line{};
  char* out = line.data();
  for (char c : std::string_view("Runtime error ")) *out++ = c;
  const unsigned code = EXITCODE % 256u;
  *out++ = static_cast<char>('0' + code / 100);
  *out++ = static_cast<char>('0' + code % 100 / 10);
  *out++ = static_cast<char>('0' + code % 10);
  for (char c : std::string_view(" at ")) *out++ = c;
  out = put_hex(out, ERRORADDR.segment);
  *out++ = ':';
  out = put_hex(out, ERRORADDR.offset);
  *out++ = '.';
  *out++ = '\r';
  *out++ = '\n';
  platform::direct_output(reinterpret_cast<const std::uint8_t*>(line.data()),
                          static_cast<std::uint16_t>(line.size()));
}

// Says on the standard error that a part of start-up failed; the run goes on without it.
void report_startup_failure(std::string_view what, int error) {
  std::string message = "erlang-lines: ";
  message.append(what);
  message.append(": ");
  message.append(std::strerror(error));
  message.append("\n");
  platform::direct_error(reinterpret_cast<const std::uint8_t*>(message.data()),
                         static_cast<std::uint16_t>(message.size()));
}

// The sequence from step 1: the code, then the location (0:0 counts as none). A print job still
// under way is cancelled, so that a run ended early prints no part of its table; at a terminal a
// line left open is ended before the report and the exit.
[[noreturn]] void terminate_run(std::uint16_t code, CodeLoc at) {
  EXITCODE = code;
  ERRORADDR = at;
  run_exit_chain();
  platform::disarm_break();
  platform::cancel_printer();
  CLOSESTREAM(INPUT);
  CLOSESTREAM(OUTPUT);
  platform::end_console_line();
  if (ERRORADDR != CodeLoc{}) write_report();
  platform::end_process(static_cast<std::uint8_t>(EXITCODE % 256u));
}

}  // namespace

// Installs the fault procedure, the signals and the break key before the streams open, then
// opens INPUT, OUTPUT and the printer. The interrupt vectors, PREFIXSEG, overlays and the heap have
// no counterpart on Linux: code locations are already counted from the first code paragraph.
void startup() {
  set_real_fault(RUNERROR);
  if (const int error = platform::take_over_signals(); error != 0) {
    report_startup_failure("the signals cannot be set up", error);
  }
  if (const int error = platform::install_break(on_break); error != 0) {
    report_startup_failure("Ctrl-C cannot be set up", error);
  }
  ASSIGNSTREAM(INPUT, "");
  OPENINPUT(INPUT);
  ASSIGNSTREAM(OUTPUT, "");
  OPENOUTPUT(OUTPUT);
  const std::uint16_t consolecode = INOUTRES;
  OPENPRINTER();
  printer_open = LST.mode == kFmOutput;
  // A printer that cannot be opened must not silence the console.
  set_inoutres(consolecode);
}

// Ends the process with code and no report.
void HALT(std::uint16_t code) {
  terminate_run(code, CodeLoc{});
}

// Ends the process with code and the report for the location at.
void RUNERROR(std::uint16_t code, CodeLoc at) {
  terminate_run(code, at);
}

}  // namespace dialogue
