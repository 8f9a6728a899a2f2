// The system calls of the calculations on the command line: their output, written whole with
// its failure told apart from a reader that has gone; an input file read whole; the CPUs the
// process may use; arguments in the console's code page.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/internal.h"

namespace platform {

using namespace internal;

namespace {

// Writes all bytes to fd, going on after short counts and interruptions; 0 or the error.
int write_whole(int fd, const std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const ssize_t put = ::write(fd, bytes, count);
    if (put < 0 && errno == EINTR) continue;
    if (put < 0) return errno;
    if (put == 0) return ENOSPC;
    bytes += put;
    count -= static_cast<std::size_t>(put);
  }
  return 0;
}

OutputStatus status_of(int error) {
  if (error == 0) return {};
  if (error == EPIPE) return {OutputResult::broken_pipe, {}};
  return {OutputResult::failed, std::strerror(error)};
}

}  // namespace

OutputStatus write_output(std::string_view bytes, bool cp866) {
  ignore_write_signals();
  std::uint16_t code = 0;
  const HandleState* state = state_of(1, code);
  if (state == nullptr) return status_of(EBADF);
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  if (!cp866 || !state->transcode) return status_of(write_whole(1, data, bytes.size()));
  constexpr std::size_t kPiece = 512;
  std::array<std::uint8_t, 3 * kPiece> encoded;
  for (std::size_t from = 0; from < bytes.size(); from += kPiece) {
    const std::size_t to = std::min(bytes.size(), from + kPiece);
    std::size_t length = 0;
    for (std::size_t i = from; i < to; ++i) length += encode_utf8(data[i], encoded.data() + length);
    if (const int error = write_whole(1, encoded.data(), length)) return status_of(error);
  }
  return {};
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

std::string read_file(const std::string& name, std::size_t limit, std::string& bytes) {
  bytes.clear();
  const bool standard_input = name == "-";
  int fd = 0;
  if (!standard_input) {
    do {
      fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return std::strerror(errno);
  }
  std::array<char, 65536> buffer;
  std::string reason;
  for (;;) {
    const ssize_t got = ::read(fd, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      reason = std::strerror(errno);
      break;
    }
    if (got == 0) break;
    if (bytes.size() + static_cast<std::size_t>(got) > limit) {
      reason = "larger than " + std::to_string(limit) + " bytes";
      break;
    }
    bytes.append(buffer.data(), static_cast<std::size_t>(got));
  }
  if (!standard_input) ::close(fd);
  return reason;
}

unsigned usable_cpus() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return 1;
  const int count = CPU_COUNT(&set);
  return count > 0 ? static_cast<unsigned>(count) : 1;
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
