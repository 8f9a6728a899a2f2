// Runs a built program as a child process and collects what it wrote, so that end-to-end cases
// read as data: input bytes in; output bytes, printer bytes and exit code out. Every run has a
// generous hang guard; a child that outlives it is killed and the test fails.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace runner {

struct RunOptions {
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
  // Standard handles (0, 1, 2) the child starts with closed.
  std::vector<int> closed_handles;
  // A file-size limit (RLIMIT_FSIZE) for the child, in bytes.
  std::optional<unsigned long> file_size_limit;
  // A limit of the child's data (RLIMIT_DATA: its heap and its threads' stacks), in bytes.
  std::optional<unsigned long> data_limit;
  // Signals the child starts with ignored, as some parents leave them (SIGCHLD, SIGPIPE).
  std::vector<int> ignored_signals;
  // The standard input stays open after the input bytes, so that the program waits for more.
  bool keep_input_open = false;
  // Standard output opened on this path instead of the pipe ("/dev/full").
  std::optional<std::string> output_path;
  // Standard output closed before the program starts.
  bool output_closed = false;
  // Standard output a pipe whose reader has gone before the program starts.
  bool output_broken = false;
  // Only this many bytes of the output are taken until Running::resume_output, so that the
  // program's writes then wait on a full pipe.
  std::optional<std::size_t> output_stalls_after;
};

struct Result {
  std::string output;
  std::string printer;
  std::string error;  // what the child wrote to its standard error
  int exitcode = -1;  // the exit code, or minus the signal that ended the child
};

// Runs program with input on its standard input (a pipe, closed after the last byte).
Result run(const std::string& program, std::string_view input, const RunOptions& options = {});

// The same, started in the background, so that a test can act on the child while it runs; the
// hang guard counts from the start. A child still running when this ends is killed.
class Running {
 public:
  Running(const std::string& program, std::string_view input, const RunOptions& options = {});
  ~Running();
  Running(const Running&) = delete;
  Running& operator=(const Running&) = delete;

  int pid() const { return pid_; }
  // Waits until the child's output holds text; false (and a test failure) at the hang guard.
  bool await_output(std::string_view text);
  // Waits until the child sleeps in a system call, waiting for something; false at the guard.
  bool await_blocked();
  // Waits until the child's first thread sleeps in a write to its full output pipe (see
  // output_stalls_after); false at the guard.
  bool await_full_output();
  // Takes the output again, all of it.
  void resume_output();
  // Waits for the end of the child's output and of the child; what it wrote and its exit code.
  Result finish();

 private:
  RunOptions options_;
  std::string printer_;
  std::string outfile_;
  std::string errorfile_;
  bool printertofile_ = false;
  int pid_ = -1;
  std::mutex lock_;  // the output grows in the pump's thread
  std::string output_;
  std::atomic<bool> resumed_{false};
  std::thread pump_;
};

// A child on a pseudo-terminal under a UTF-8 locale, driven reply by reply.
// Environment variables for the child: a value, or nullopt to unset the variable.
using EnvironmentChanges = std::vector<std::pair<std::string, std::optional<std::string>>>;

class Terminal {
 public:
  // The printer is ERLANG_LINES_PRINTER (empty: the print spooler); the changes apply after the
  // UTF-8 locale is set, so that they can replace it; args follow the program's name.
  explicit Terminal(const std::string& program, const std::string& printer,
                    const EnvironmentChanges& changes = {},
                    const std::vector<std::string>& args = {});
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Reads until text has appeared after the previous match; false on the hang guard or EOF.
  bool expect(std::string_view text);
  // Types bytes at the terminal.
  void type(std::string_view bytes);
  // Waits for the child to end; the exit code, or minus its signal.
  int wait();
  const std::string& seen() const { return seen_; }
  int pid() const { return pid_; }

 private:
  bool read_more();
  int master_ = -1;
  int pid_ = -1;
  std::string seen_;
  std::size_t matched_ = 0;
};

// The bytes of a file, empty when it cannot be read.
std::string read_file(const std::string& path);
// A new empty temporary file's path.
std::string temp_file_path();

// The outputs whose writes fail (a full device, a closed descriptor, a reader gone), with the
// exit code and the message that the program's own answers and the subcommands' rows both give.
struct FailingOutput {
  RunOptions output;
  int exitcode = 0;
  std::string error;
};
std::vector<FailingOutput> failing_outputs();

}  // namespace runner
