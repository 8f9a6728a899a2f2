// The standard driver: the only operations that hand a stream's bytes to the platform layer.
#include "platform/platform.h"
#include "textio/internal.h"

namespace textio {

namespace {

// Read: one request of up to a buffer's worth; a failure leaves the buffer empty.
std::uint16_t DRIVERREAD(TEXT& f) {
  std::uint16_t got = 0;
  const std::uint16_t code = platform::READ(f.handle, f.buffer, f.bufsize, got);
  f.position = 0;
  f.end = code == 0 ? got : 0;
  return code;
}

// Empties the buffer into one write request; the bytes of a failed request are gone.
std::uint16_t WRITEOUT(TEXT& f, bool shortfails) {
  const std::uint16_t count = f.position;
  f.position = 0;
  std::uint16_t written = 0;
  const std::uint16_t code = platform::WRITE(f.handle, f.buffer, count, written);
  if (code != 0) return code;
  return shortfails && written < count ? 101 : 0;
}

// File write: a short count means the disk is full.
std::uint16_t DRIVERFILEWRITE(TEXT& f) {
  return WRITEOUT(f, true);
}

// Device write: a device that takes fewer bytes has not failed.
std::uint16_t DRIVERDEVICEWRITE(TEXT& f) {
  return WRITEOUT(f, false);
}

// Standard close: the standard handles 0 to 4 stay open.
std::uint16_t DRIVERCLOSE(TEXT& f) {
  return f.handle <= 4 ? 0 : platform::CLOSE(f.handle);
}

}  // namespace

std::uint16_t DRIVEROPEN(TEXT& f) {
  const bool input = f.mode == FMINPUT;
  f.handle = input ? 0 : 1;
  if (f.name[0] != '\0') {
    platform::HANDLE handle = 0;
    const std::uint16_t code =
        input ? platform::OPENREAD(f.name.data(), handle) : platform::CREATE(f.name.data(), handle);
    if (code != 0) return code;
    f.handle = handle;
  }
  f.terminal = input && f.name[0] == '\0' && platform::console_is_terminal();
  f.ended = false;
  if (input) {
    f.transfer = DRIVERREAD;
    f.flush = nullptr;
  } else {
    // A handle whose kind cannot be told is written like a file; its writes report the fault.
    std::uint16_t info = 0;
    const bool device =
        platform::GETDEVICEINFO(f.handle, info) == 0 && (info & platform::DEVICEISCHAR) != 0;
    f.transfer = device ? DRIVERDEVICEWRITE : DRIVERFILEWRITE;
    f.flush = device ? DRIVERDEVICEWRITE : nullptr;
  }
  f.close = DRIVERCLOSE;
  return 0;
}

}  // namespace textio
