// The one loop through which every write of the platform goes out. Its callers differ only in
// what a write waits on and when the loop gives up, and those are its parameters.
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/internal.h"

namespace platform::internal {

namespace {

SystemWrite system_write = nullptr;

ssize_t write_once(int fd, const std::uint8_t* bytes, std::size_t count) {
  return system_write != nullptr ? system_write(fd, bytes, count) : ::write(fd, bytes, count);
}

// Whether a held stop may end the process before the byte at done: before the first byte, or
// after a line end.
bool at_stop(const std::uint8_t* bytes, std::size_t done, WriteWay way) {
  return way.stop_at_line_end && stop_waiting() && (done == 0 || bytes[done - 1] == '\n');
}

// How many bytes the next write may take: all that are left, or, once a stop waits, no more
// than to the end of the line under way.
std::size_t next_piece(const std::uint8_t* bytes, std::size_t done, std::size_t count,
                       WriteWay way) {
  if (!way.stop_at_line_end || !stop_waiting()) return count - done;
  const auto* line_end =
      static_cast<const std::uint8_t*>(std::memchr(bytes + done, '\n', count - done));
  return line_end == nullptr ? count - done
                             : static_cast<std::size_t>(line_end + 1 - (bytes + done));
}

}  // namespace

WriteOutcome write_all(int fd, const std::uint8_t* bytes, std::size_t count, WriteWay way) {
  WriteOutcome outcome;
  while (outcome.done < count && !at_stop(bytes, outcome.done, way)) {
    if (way.break_key) await_ready(fd, POLLOUT);
    const ssize_t put =
        write_once(fd, bytes + outcome.done, next_piece(bytes, outcome.done, count, way));
    if (put < 0 && errno == EINTR) {
      if (way.break_key) after_interrupt();
      continue;
    }
    if (put < 0) outcome.error = errno;
    if (put <= 0) break;
    outcome.done += static_cast<std::size_t>(put);
    if (!way.whole) break;
  }
  return outcome;
}

void set_system_write(SystemWrite write) {
  system_write = write;
}

}  // namespace platform::internal
