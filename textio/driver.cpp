// The standard driver: the only operations that hand a stream's bytes to the platform layer.
#include "platform/codes.h"
#include "platform/platform.h"
#include "textio/internal.h"

namespace textio {

namespace {

// Read: one request of up to a buffer's worth; a failure leaves the buffer empty.
std::uint16_t driver_read(TEXT& f) {
  std::uint16_t got = 0;
  const std::uint16_t code = platform::read_handle(f.handle, f.buffer, f.bufsize, got);
  f.position = 0;
  f.end = code == 0 ? got : 0;
  return code;
}

// Empties the buffer into one write request; the bytes of a failed request are gone.
std::uint16_t write_out(TEXT& f, bool shortfails) {
  const std::uint16_t count = f.position;
  f.position = 0;
  std::uint16_t written = 0;
  const std::uint16_t code = platform::write_handle(f.handle, f.buffer, count, written);
  if (code != 0) return code;
  return shortfails && written < count ? platform::kDiskFull : 0;
}

// File write: a short count means the disk is full.
std::uint16_t driver_file_write(TEXT& f) {
  return write_out(f, true);
}

// Device write: a device that takes fewer bytes has not failed.
std::uint16_t driver_device_write(TEXT& f) {
  return write_out(f, false);
}

// Standard close: the standard handles 0 to 4 stay open.
std::uint16_t driver_close(TEXT& f) {
  return f.handle <= 4 ? 0 : platform::close_handle(f.handle);
}

}  // namespace

std::uint16_t driver_open(TEXT& f) {
  const bool input = f.mode == kFmInput;
  f.handle = input ? 0 : 1;
  if (f.name[0] != '\0') {
    platform::Handle handle = 0;
    const std::uint16_t code = input ? platform::open_read(f.name.data(), handle)
                                     : platform::create_file(f.name.data(), handle);
    if (code != 0) return code;
    f.handle = handle;
  }
  f.terminal = input && f.name[0] == '\0' && platform::console_is_terminal();
  f.ended = false;
  if (input) {
    f.transfer = driver_read;
    f.flush = nullptr;
  } else {
    // A handle whose kind cannot be told is written like a file; its writes report the fault.
    std::uint16_t info = 0;
    const bool device =
        platform::get_device_info(f.handle, info) == 0 && (info & platform::kDeviceIsChar) != 0;
    f.transfer = device ? driver_device_write : driver_file_write;
    f.flush = device ? driver_device_write : nullptr;
  }
  f.close = driver_close;
  return 0;
}

}  // namespace textio
