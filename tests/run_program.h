// Runs a built program as a child process and collects what it wrote, so that end-to-end cases
// read as data: input bytes in; output bytes, printer bytes and exit code out. Every run has a
// generous hang guard; a child that outlives it is killed and the test fails.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace runner {

struct OPTIONS {
  std::vector<std::string> args;
  // ERLANG_LINES_PRINTER; empty: a fresh temporary file, whose bytes come back as printer.
  std::optional<std::string> printer;
  // Standard output to a temporary file instead of a pipe.
  bool outputtofile = false;
  // Standard input opened from this path instead of the pipe of input bytes.
  std::optional<std::string> inputfrom;
  // ERLANG_LINES_PRINTER left unset, so that the printer is the print spooler (printer stays
  // empty).
  bool spooler = false;
  // Further environment variables of the child, such as PATH, PRINTER or CUPS_SERVER.
  std::vector<std::pair<std::string, std::string>> environment;
  // Standard output opened on this path instead of the pipe ("/dev/full").
  std::optional<std::string> output_path;
  // Standard output closed before the program starts.
  bool output_closed = false;
  // Standard output a pipe whose reader has gone before the program starts.
  bool output_broken = false;
};

struct RESULT {
  std::string output;
  std::string printer;
  std::string error;  // what the child wrote to its standard error
  int exitcode = -1;  // the exit code, or minus the signal that ended the child
};

// Runs program with input on its standard input (a pipe, closed after the last byte).
RESULT RUN(const std::string& program, std::string_view input, const OPTIONS& options = {});

// A child on a pseudo-terminal under a UTF-8 locale, driven reply by reply.
class TERMINAL {
 public:
  explicit TERMINAL(const std::string& program, const std::string& printer,
                    const std::vector<std::string>& args = {});
  ~TERMINAL();
  TERMINAL(const TERMINAL&) = delete;
  TERMINAL& operator=(const TERMINAL&) = delete;

  // Reads until text has appeared after the previous match; false on the hang guard or EOF.
  bool EXPECT(std::string_view text);
  // Types bytes at the terminal.
  void TYPE(std::string_view bytes);
  // Waits for the child to end; the exit code, or minus its signal.
  int WAIT();
  const std::string& SEEN() const { return seen_; }

 private:
  bool READMORE();
  int master_ = -1;
  int pid_ = -1;
  std::string seen_;
  std::size_t matched_ = 0;
};

// The bytes of a file, empty when it cannot be read.
std::string READFILE(const std::string& path);
// A new empty temporary file's path.
std::string TEMPFILE();

}  // namespace runner
