// What the spooler tests share: the sessions and their table in CP866 and in UTF-8, temporary
// directories, files written with a mode, and bounded waits for other processes.
#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <thread>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace spooler {

using namespace expected;
namespace fs = std::filesystem;

// UTF-8 text as this source spells it.
inline std::string as_utf8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// The worked example's session and its table, in CP866 for the console and in UTF-8 as the
// spooler gets it; and a session that remembers nothing.
const std::string FIO = str(u8"Иванов"_cp866);
const std::string kExampleIn = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\ny\r\n20\r\ny\r\nn\r\n";
const std::string kExampleDialogue = kLoss + kLoad + count_line(18) + kRemember + kAgain + kSame +
                                     kLoad + count_line(30) + kRemember + kAgain;
const std::string kRows = table_row("0.010", "10.000", 18) + table_row("0.010", "20.000", 30);
const std::string kTable = surname_line(FIO) + kHeading + kRows;
const std::string kTableUtf8 = sp(40) + as_utf8(u8"Иванов") + kCrlf + sp(12) + as_utf8(u8"ПОТЕРИ") +
                               sp(10) + as_utf8(u8"НАГРУЗКА") + sp(7) + as_utf8(u8"ЧИСЛО ЛИНИЙ") +
                               kCrlf + kRows;
const std::string kNothingIn = FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n";
const std::string kNothingDialogue = kLoss + kLoad + count_line(18) + kRemember + kAgain;

// Bounded polling for what another process does: a hang guard, never a timed assertion.
inline bool await_true(const std::function<bool()>& done, std::chrono::seconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Writes a file with the bytes and the mode.
inline void write_file(const std::string& path, std::string_view bytes, fs::perms mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, mode);
}

// A temporary directory, removed with everything in it at the end.
struct TempDir {
  std::string path;
  TempDir() {
    char name[] = "/tmp/erlang-lines-spooler-XXXXXX";
    if (::mkdtemp(name) != nullptr) path = name;
  }
  ~TempDir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }
  bool has(std::string_view name) const { return fs::exists(*this / name); }
  std::string read_handle(std::string_view name) const { return runner::read_file(*this / name); }
};

// How a stand-in lp takes its job: what it does after recording its name and arguments.
inline const char* const kTakes =
    "cat >\"$D/job\"\necho 'request id is fake-1 (1 file(s))'\necho 'lp: a note' >&2\nexit 0\n";
inline const char* const kRefuses = "cat >\"$D/job\"\necho 'lp: no such queue' >&2\nexit 1\n";
inline const char* const kKilled = "cat >\"$D/job\"\nkill -9 $$\n";
// Says a first line with control characters, longer than a message repeats and cut there inside
// a character; then a second line and far more than lp's messages have room for, before it reads
// its job: lp must never wait for the program to take its messages. Fails with status 2.
inline const std::string kSaysMuch = [] {
  std::string zhe;
  for (int i = 0; i < 150; ++i) zhe += "Ж";
  return "printf 'lp:\\tno\\033 queue: %s\\r\\nsecond line\\n' '" + zhe +
         "' >&2\nhead -c 100000 /dev/zero | tr '\\0' x >&2\ncat >\"$D/job\"\nexit 2\n";
}();
// Takes the first line, so that the first write is in before the input closes.
inline const char* const kClosesInput = "read -r line\nexec 0<&-\n: >\"$D/closed\"\nexit 3\n";
// Takes its job, says so in "read", then holds on until it is terminated; the break key's SIGINT,
// which at a terminal reaches lp too, is ignored, so that only what the program does to lp
// counts. A termination is recorded in "terminated".
inline const char* const kHolds =
    "trap '' INT\ntrap 'kill $sleeper; : >\"$D/terminated\"; exit 143' TERM\n"
    "cat >\"$D/job\"\n: >\"$D/read\"\nsleep 30 &\nsleeper=$!\nwait $sleeper\nexit 0\n";
// Takes one line and then holds on with its input still open, recording in "eof" if it ever
// sees the end of its input and in "terminated" if it is terminated first.
inline const char* const kHoldsOpen =
    "trap '' INT\ntrap 'kill $reader; : >\"$D/terminated\"; exit 143' TERM\n"
    "IFS= read -r line\n: >\"$D/read\"\nexec 3<&0\n{ cat >/dev/null; : >\"$D/eof\"; } <&3 &\n"
    "reader=$!\n"
    "wait $reader\nexit 0\n";

// A stand-in lp in dir/name: records the path it ran as, its arguments, the signals it started
// with ignored (the SigIgn mask) and, when watched >= 0, whether it inherited that descriptor of
// ours, then ends as body says.
inline void install_lp(const TempDir& dir, const std::string& name, const char* body,
                       int watched = -1, const char* shell = "/bin/sh") {
  std::string script = std::string("#!") + shell + "\nPATH=/usr/bin:/bin\nD=" + dir.path + "\n" +
                       "echo \"$0\" >\"$D/ran\"\nprintf '%s\\n' \"$@\" >\"$D/args\"\n" +
                       "grep SigIgn /proc/$$/status >\"$D/sigign\"\n";
  if (watched >= 0) {
    script += "[ -e /proc/$$/fd/" + std::to_string(watched) + " ] && : >\"$D/inherited\"\n";
  }
  fs::create_directories(dir / name);
  write_file(dir / name + "/lp", script + body, fs::perms::owner_all | fs::perms::group_read);
}

}  // namespace spooler
