// The system calls of the calculations on the command line: their output, written whole with
// its failure told apart from a reader that has gone, and a stop landing at a line end; an input
// file read as it comes; the CPUs the process may use; arguments in the console's code page.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/internal.h"

namespace platform {

using namespace internal;

namespace {

OutputStatus status_of(int error) {
  if (error == 0) return {};
  if (error == EPIPE) return {OutputResult::broken_pipe, {}};
  return {OutputResult::failed, std::strerror(error)};
}

}  // namespace

OutputStatus write_output(std::string_view bytes, bool cp866) {
  ignore_write_signals();
  take_over_stops();
  std::uint16_t code = 0;
  const HandleState* state = state_of(1, code);
  if (state == nullptr) return status_of(EBADF);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  std::size_t count = bytes.size();
  std::vector<std::uint8_t> encoded;
  if (cp866 && state->transcode) {
    encoded.resize(3 * count);
    std::size_t length = 0;
    for (std::size_t i = 0; i < count; ++i) length += encode_utf8(data[i], encoded.data() + length);
    data = encoded.data();
    count = length;
  }
  // The callers write whole lines: a stop that comes meanwhile ends the process at a line end.
  hold_stops();
  const WriteOutcome out = write_all(1, data, count, {.stop_at_line_end = true});
  release_stops();
  return status_of(out.error != 0 || out.done == count ? out.error : ENOSPC);
}

void end_by_broken_pipe() {
  ::signal(SIGPIPE, SIG_DFL);
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_UNBLOCK, &pipe, nullptr);
  ::raise(SIGPIPE);
  std::_Exit(128 + SIGPIPE);  // only if the signal could not end the process
}

namespace {

std::string too_large(std::size_t limit) {
  return "larger than " + std::to_string(limit) + " bytes";
}

// The reading of an open descriptor, piece by piece.
std::string read_pieces(int fd, std::size_t limit,
                        const std::function<bool(std::string_view)>& take) {
  struct stat about {};
  if (::fstat(fd, &about) == 0 && S_ISREG(about.st_mode)) {
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (about.st_size - std::max<off_t>(at, 0) > static_cast<off_t>(limit)) return too_large(limit);
  }
  std::array<char, 65536> buffer;
  for (std::size_t total = 0;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::strerror(errno);
    if (got == 0) return {};
    total += static_cast<std::size_t>(got);
    if (total > limit) return too_large(limit);
    if (!take(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return {};
  }
}

}  // namespace

std::string read_file(const std::string& name, std::size_t limit,
                      const std::function<bool(std::string_view)>& take) {
  if (name == "-") return read_pieces(0, limit, take);
  int fd = 0;
  do {
    fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::strerror(errno);
  std::string reason = read_pieces(fd, limit, take);
  ::close(fd);
  return reason;
}

unsigned usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
}

unsigned output_columns() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}

std::string cp866_of_argument(std::string_view text) {
  if (!utf8_locale()) return std::string(text);
  std::string out(text.size() + 1, '\0');
  Utf8Decoder decoder;
  auto* into = reinterpret_cast<std::uint8_t*>(out.data());
  std::size_t length =
      decode_utf8(decoder, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), into);
  length += end_utf8(decoder, into + length);
  out.resize(length);
  return out;
}

}  // namespace platform
