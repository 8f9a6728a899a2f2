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
inline std::string UTF8(std::u8string_view text) {
  return std::string(text.begin(), text.end());
}

// The worked example's session and its table, in CP866 for the console and in UTF-8 as the
// spooler gets it; and a session that remembers nothing.
const std::string FIO = STR(u8"Иванов"_cp866);
const std::string EXAMPLEIN = FIO + "\r\n0.01\r\n10\r\ny\r\ny\r\ny\r\n20\r\ny\r\nn\r\n";
const std::string EXAMPLEDIALOGUE =
    LOSS + LOAD + LINES(18) + REMEMBER + AGAIN + SAME + LOAD + LINES(30) + REMEMBER + AGAIN;
const std::string ROWS = ROW("0.010", "10.000", 18) + ROW("0.010", "20.000", 30);
const std::string TABLE = SURNAMELINE(FIO) + HEADING + ROWS;
const std::string TABLEUTF8 = SP(40) + UTF8(u8"Иванов") + CRLF + SP(12) + UTF8(u8"ПОТЕРИ") +
                              SP(10) + UTF8(u8"НАГРУЗКА") + SP(7) + UTF8(u8"ЧИСЛО ЛИНИЙ") + CRLF +
                              ROWS;
const std::string NOTHINGIN = FIO + "\r\n0.01\r\n10\r\nn\r\nn\r\n";
const std::string NOTHINGDIALOGUE = LOSS + LOAD + LINES(18) + REMEMBER + AGAIN;

// Bounded polling for what another process does: a hang guard, never a timed assertion.
inline bool AWAIT(const std::function<bool()>& done, std::chrono::seconds guard) {
  const auto deadline = std::chrono::steady_clock::now() + guard;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Writes a file with the bytes and the mode.
inline void WRITEFILE(const std::string& path, std::string_view bytes, fs::perms mode) {
  std::ofstream(path, std::ios::binary) << bytes;
  fs::permissions(path, mode);
}

// A temporary directory, removed with everything in it at the end.
struct TEMPDIR {
  std::string path;
  TEMPDIR() {
    char name[] = "/tmp/erlang-lines-spooler-XXXXXX";
    if (::mkdtemp(name) != nullptr) path = name;
  }
  ~TEMPDIR() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  std::string operator/(std::string_view name) const { return path + "/" + std::string(name); }
  bool HAS(std::string_view name) const { return fs::exists(*this / name); }
  std::string READ(std::string_view name) const { return runner::READFILE(*this / name); }
};

// How a stand-in lp takes its job: what it does after recording its name and arguments.
inline const char* const TAKES =
    "cat >\"$D/job\"\necho 'request id is fake-1 (1 file(s))'\necho 'lp: a note' >&2\nexit 0\n";
inline const char* const REFUSES = "cat >\"$D/job\"\necho 'lp: no such queue' >&2\nexit 1\n";
inline const char* const KILLED = "cat >\"$D/job\"\nkill -9 $$\n";
// Takes the first line, so that the first write is in before the input closes.
inline const char* const CLOSESINPUT = "read -r line\nexec 0<&-\n: >\"$D/closed\"\nexit 3\n";
// Takes its job, says so in "read", then holds on until it is terminated; the break key's SIGINT,
// which at a terminal reaches lp too, is ignored, so that only what the program does to lp
// counts. A termination is recorded in "terminated".
inline const char* const HOLDS =
    "trap '' INT\ntrap 'kill $sleeper; : >\"$D/terminated\"; exit 143' TERM\n"
    "cat >\"$D/job\"\n: >\"$D/read\"\nsleep 30 &\nsleeper=$!\nwait $sleeper\nexit 0\n";
// Takes one line and then holds on with its input still open, recording in "eof" if it ever
// sees the end of its input and in "terminated" if it is terminated first.
inline const char* const HOLDSOPEN =
    "trap '' INT\ntrap 'kill $reader; : >\"$D/terminated\"; exit 143' TERM\n"
    "IFS= read -r line\n: >\"$D/read\"\nexec 3<&0\n{ cat >/dev/null; : >\"$D/eof\"; } <&3 &\n"
    "reader=$!\n"
    "wait $reader\nexit 0\n";

// A stand-in lp in dir/name: records the path it ran as, its arguments, the signals it started
// with ignored (the SigIgn mask) and, when watched >= 0, whether it inherited that descriptor of
// ours, then ends as body says.
inline void INSTALLLP(const TEMPDIR& dir, const std::string& name, const char* body,
                      int watched = -1, const char* shell = "/bin/sh") {
  std::string script = std::string("#!") + shell + "\nPATH=/usr/bin:/bin\nD=" + dir.path + "\n" +
                       "echo \"$0\" >\"$D/ran\"\nprintf '%s\\n' \"$@\" >\"$D/args\"\n" +
                       "grep SigIgn /proc/$$/status >\"$D/sigign\"\n";
  if (watched >= 0) {
    script += "[ -e /proc/$$/fd/" + std::to_string(watched) + " ] && : >\"$D/inherited\"\n";
  }
  fs::create_directories(dir / name);
  WRITEFILE(dir / name + "/lp", script + body, fs::perms::owner_all | fs::perms::group_read);
}

}  // namespace spooler
