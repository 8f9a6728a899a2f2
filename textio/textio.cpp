// The three streams, the sticky code, and the life of a stream: assigning, opening, closing.
#include "textio/textio.h"

#include <algorithm>

#include "platform/codes.h"
#include "textio/internal.h"

namespace textio {

TEXT INPUT;
TEXT OUTPUT;
TEXT LST;
std::uint16_t INOUTRES = 0;

void set_inoutres(std::uint16_t code) {
  INOUTRES = code;
}

// Binds a closed stream to the name (empty: the standard handle) and the standard driver.
void ASSIGNSTREAM(TEXT& f, std::string_view name) {
  f.handle = 0;
  f.mode = kFmClosed;
  f.bufsize = 128;
  f.position = 0;
  f.end = 0;
  f.buffer = f.storage.data();
  f.open = driver_open;
  f.transfer = nullptr;
  f.flush = nullptr;
  f.close = nullptr;
  f.terminal = false;
  f.ended = false;
  const std::size_t length = std::min(name.size(), f.name.size() - 1);
  std::copy_n(name.begin(), length, f.name.begin());
  f.name[length] = '\0';
}

// Opens a stream in the mode; an open stream is closed first. Does not consult INOUTRES.
static void open_stream(TEXT& f, std::uint16_t mode) {
  if (f.mode == kFmInput || f.mode == kFmOutput) {
    CLOSESTREAM(f);
  } else if (f.mode != kFmClosed) {
    keep_failure(platform::kNotAssigned);
    return;
  }
  f.mode = mode;
  f.position = 0;
  f.end = 0;
  const std::uint16_t code = f.open(f);
  if (code != 0) {
    keep_failure(code);
    f.mode = kFmClosed;
  }
}

// Opens the stream for reading.
void OPENINPUT(TEXT& f) {
  open_stream(f, kFmInput);
}

// Opens the stream for writing; a named file is created or emptied.
void OPENOUTPUT(TEXT& f) {
  open_stream(f, kFmOutput);
}

// Writes out what an output stream holds, then releases its handle; code 103 if not open.
void CLOSESTREAM(TEXT& f) {
  if (f.mode != kFmInput && f.mode != kFmOutput) {
    keep_failure(platform::kNotOpen);
    return;
  }
  // What an output buffer holds goes out even after a failure elsewhere.
  if (f.mode == kFmOutput) keep_failure(f.transfer(f));
  keep_failure(f.close(f));
  f.mode = kFmClosed;
}

// Opens LST on the printer and switches the printer to raw mode.
void OPENPRINTER() {
  ASSIGNSTREAM(LST, "LPT1");
  OPENOUTPUT(LST);
  if (LST.mode != kFmOutput) return;
  // Raw mode: the bytes reach the printer unchanged. Neither request's result matters.
  std::uint16_t info = 0;
  platform::get_device_info(LST.handle, info);
  platform::set_device_info(LST.handle, (info | platform::kDeviceRaw) & 0x00FF);
}

std::uint16_t finish_printout() {
  return platform::finish_printer();
}

}  // namespace textio
