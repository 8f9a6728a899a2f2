// Read and write requests. The console input (handle 0) comes through one pipeline: UTF-8 to
// CP866 at a UTF-8 terminal, then every lone LF presented as CR LF. Output to a UTF-8 terminal
// and to the print spooler goes out as UTF-8; every other handle moves its bytes unchanged. Every
// request that may block waits where the break key can end it.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

#include "platform/internal.h"

namespace platform {

using namespace internal;

namespace {

// The most bytes taken from the system for one console input request.
constexpr std::size_t kRawMax = 512;

// What the console input keeps between requests.
struct ConsoleInput {
  std::array<std::uint8_t, 2 * (kRawMax + 1)> pending{};  // presented but not yet delivered
  std::size_t start = 0;
  std::size_t count = 0;
  bool aftercr = false;  // the last byte presented was a CR: an LF now belongs to it
  Utf8Decoder decoder;
};
ConsoleInput console_in;

// One read system call, made again after EINTR unless the break key ended it.
ssize_t sys_read(Handle handle, std::uint8_t* buffer, std::size_t count) {
  for (;;) {
    await_ready(handle, POLLIN);
    const ssize_t got = ::read(handle, buffer, count);
    if (got >= 0 || errno != EINTR) return got;
    after_interrupt();
  }
}

// Every write request waits where the break key can end it.
constexpr WriteWay kDeviceWrite{.break_key = true};
constexpr WriteWay kFileWrite{.whole = false, .break_key = true};

// Hands out pending console bytes, as many as the request has room for.
std::uint16_t deliver(std::uint8_t* buffer, std::uint16_t count, std::uint16_t& got) {
  const std::size_t n = std::min<std::size_t>(count, console_in.count);
  std::memcpy(buffer, console_in.pending.data() + console_in.start, n);
  console_in.start += n;
  console_in.count -= n;
  got = static_cast<std::uint16_t>(n);
  return 0;
}

// Appends bytes to the pending console input, putting a CR before every LF that lacks one.
void present(const std::uint8_t* bytes, std::size_t count) {
  console_in.start = 0;
  console_in.count = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n' && !console_in.aftercr) console_in.pending[console_in.count++] = '\r';
    console_in.pending[console_in.count++] = bytes[i];
    console_in.aftercr = bytes[i] == '\r';
  }
}

// A console input request: the bytes left from the last request, else one system read.
std::uint16_t read_console(const HandleState& state, std::uint8_t* buffer, std::uint16_t count,
                           std::uint16_t& got) {
  if (console_in.count > 0) return deliver(buffer, count, got);
  std::array<std::uint8_t, kRawMax> raw;
  const ssize_t n = sys_read(0, raw.data(), std::min<std::size_t>(count, kRawMax));
  if (n < 0) return map_error(errno, state.disk, false);
  note_console_input(raw.data(), static_cast<std::size_t>(n));
  if (!state.transcode) {
    present(raw.data(), static_cast<std::size_t>(n));
  } else {
    std::array<std::uint8_t, kRawMax + 1> decoded;
    const std::size_t length = n > 0
                                   ? decode_utf8(console_in.decoder, raw.data(), n, decoded.data())
                                   : end_utf8(console_in.decoder, decoded.data());
    present(decoded.data(), length);
  }
  return deliver(buffer, count, got);
}

// A write request in UTF-8 (a UTF-8 terminal, the print spooler), in pieces small enough to
// encode on the stack.
std::uint16_t write_utf8(Handle handle, const std::uint8_t* buffer, std::uint16_t count,
                         std::uint16_t& written) {
  constexpr std::size_t kPiece = 128;
  std::array<std::uint8_t, 3 * kPiece> encoded;
  for (std::size_t from = 0; from < count; from += kPiece) {
    const std::size_t to = std::min<std::size_t>(count, from + kPiece);
    std::size_t length = 0;
    for (std::size_t i = from; i < to; ++i)
      length += encode_utf8(buffer[i], encoded.data() + length);
    const WriteOutcome out = write_all(handle, encoded.data(), length, kDeviceWrite);
    if (out.error != 0) return map_error(out.error, false, true);
    if (out.done < length) return 0;  // written still counts only the whole pieces
    written = static_cast<std::uint16_t>(to);
  }
  return 0;
}

// The bytes of a write request as the handle takes them: UTF-8 for the spooler and a UTF-8
// terminal, one request on a file, all the bytes on any other device.
std::uint16_t write_data(const HandleState& state, Handle handle, const std::uint8_t* buffer,
                         std::uint16_t count, std::uint16_t& written) {
  if (is_spooler(handle)) {
    const std::uint16_t started = start_print_job();
    return started != 0 ? started : write_utf8(handle, buffer, count, written);
  }
  if (state.transcode) return write_utf8(handle, buffer, count, written);
  // On a file one request: a short count there is the disk running full. A device that takes
  // nothing more gives a short count, not an error.
  const WriteOutcome out = write_all(handle, buffer, count, state.disk ? kFileWrite : kDeviceWrite);
  written = static_cast<std::uint16_t>(out.done);
  return out.error != 0 ? map_error(out.error, state.disk, true) : 0;
}

}  // namespace

namespace internal {

void forget_console_input() {
  console_in = ConsoleInput{};
}

}  // namespace internal

// One read request; the console input goes through its pipeline, other handles read raw.
std::uint16_t read_handle(Handle handle, std::uint8_t* buffer, std::uint16_t count,
                          std::uint16_t& got) {
  got = 0;
  std::uint16_t code = 0;
  const HandleState* state = state_of(handle, code);
  if (state == nullptr) return code;
  if (count == 0) return 0;
  if (handle == 0) return read_console(*state, buffer, count, got);
  const ssize_t n = sys_read(handle, buffer, count);
  if (n < 0) return map_error(errno, state->disk, false);
  got = static_cast<std::uint16_t>(n);
  return 0;
}

// One write request. A printer file is emptied before its first byte; the console's output first
// ends a line that the end-of-input key left open.
std::uint16_t write_handle(Handle handle, const std::uint8_t* buffer, std::uint16_t count,
                           std::uint16_t& written) {
  written = 0;
  ignore_write_signals();
  std::uint16_t code = 0;
  HandleState* state = state_of(handle, code);
  if (state == nullptr) return code;
  if (count == 0) return 0;
  if (handle == 1) {
    settle_console_line();
    code = write_data(*state, handle, buffer, count, written);
    if (code == 0 && written == count) note_console_output(buffer[count - 1]);
    return code;
  }
  if (state->truncate) {
    if (::ftruncate(handle, 0) != 0) return map_error(errno, false, true);
    state->truncate = false;
  }
  return write_data(*state, handle, buffer, count, written);
}

}  // namespace platform