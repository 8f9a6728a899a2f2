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

}  // namespace spooler
