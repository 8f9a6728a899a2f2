// The three streams, the sticky code, and the life of a stream: assigning, opening, closing.
#include "textio/textio.h"

#include <algorithm>

#include "textio/internal.h"

TEXT INPUT;
TEXT OUTPUT;
TEXT LST;
std::uint16_t INOUTRES = 0;

using namespace textio;

// Binds a closed stream to the name (empty: the standard handle) and the standard driver.
void ASSIGNSTREAM(TEXT& f, std::string_view name) {
  f.handle = 0;
  f.mode = FMCLOSED;
  f.bufsize = 128;
  f.position = 0;
  f.end = 0;
  f.buffer = f.storage.data();
  f.open = DRIVEROPEN;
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
static void OPENSTREAM(TEXT& f, std::uint16_t mode) {
  if (f.mode == FMINPUT || f.mode == FMOUTPUT) {
    CLOSESTREAM(f);
  } else if (f.mode != FMCLOSED) {
    INOUTRES = 102;
    return;
  }
  f.mode = mode;
  f.position = 0;
  f.end = 0;
  const std::uint16_t code = f.open(f);
  if (code != 0) {
    INOUTRES = code;
    f.mode = FMCLOSED;
  }
}

// Opens the stream for reading.
void OPENINPUT(TEXT& f) {
  OPENSTREAM(f, FMINPUT);
}

// Opens the stream for writing; a named file is created or emptied.
void OPENOUTPUT(TEXT& f) {
  OPENSTREAM(f, FMOUTPUT);
}

// Writes out what an output stream holds, then releases its handle; code 103 if not open.
void CLOSESTREAM(TEXT& f) {
  if (f.mode != FMINPUT && f.mode != FMOUTPUT) {
    INOUTRES = 103;
    return;
  }
  // What an output buffer holds goes out even after a failure elsewhere.
  if (f.mode == FMOUTPUT) FAIL(f.transfer(f));
  FAIL(f.close(f));
  f.mode = FMCLOSED;
}

// Opens LST on the printer and switches the printer to raw mode.
void OPENPRINTER() {
  ASSIGNSTREAM(LST, "LPT1");
  OPENOUTPUT(LST);
  if (LST.mode != FMOUTPUT) return;
  // Raw mode: the bytes reach the printer unchanged. Neither request's result matters.
  std::uint16_t info = 0;
  platform::GETDEVICEINFO(LST.handle, info);
  platform::SETDEVICEINFO(LST.handle, (info | platform::DEVICERAW) & 0x00FF);
}
