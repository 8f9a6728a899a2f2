// The console's line at a terminal. The terminal echoes what the user types, and the echo of
// Enter ends the reply's line; its end-of-input key (Ctrl-D) echoes nothing, so a reply ended
// by that key leaves the prompt's line open. The program then ends that line itself, once,
// before its next output or its exit, as the echo of Enter would have. The break key's echo (^C)
// stands on the line when the run ends, so that line is ended too. Pipes and files get nothing.
#include <termios.h>

#include "platform/internal.h"

namespace platform {

namespace {

struct ConsoleLine {
  bool open = false;  // the last output left the line open and no Enter has ended it since
  bool owed = false;  // the end-of-input key ended a read on the open line
};
ConsoleLine console_line;

// The line end, straight to the console output; nothing is left to tell of its failure.
void write_line_end() {
  static constexpr std::uint8_t kLineEnd[] = {'\r', '\n'};
  internal::write_all(1, kLineEnd, sizeof kLineEnd);
  console_line = ConsoleLine{};
}

// Whether the terminal shows a typed control character such as Ctrl-C as ^C.
bool echoes_control_keys() {
  termios settings{};
  return ::tcgetattr(0, &settings) == 0 && (settings.c_lflag & ECHO) != 0 &&
         (settings.c_lflag & ECHOCTL) != 0;
}

}  // namespace

namespace internal {

void note_console_input(const std::uint8_t* bytes, std::size_t count) {
  if (!console_is_terminal()) return;
  if (count == 0) {
    if (console_line.open) console_line.owed = true;
  } else if (bytes[count - 1] == '\n') {
    console_line.open = false;
  }
}

void note_console_output(std::uint8_t last) {
  if (!console_is_terminal()) return;
  console_line.open = last != '\n';
}

void settle_console_line() {
  if (console_line.owed) write_line_end();
}

void forget_console_line() {
  console_line = ConsoleLine{};
}

}  // namespace internal

void end_console_line() {
  if (!console_is_terminal()) return;
  const bool broken = internal::break_taken() && (console_line.open || echoes_control_keys());
  if (console_line.owed || broken) write_line_end();
}

}  // namespace platform
