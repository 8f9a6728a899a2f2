// Where the subcommands' rows go: an output that is full, closed or has lost its reader; the
// dialogue's printed table on a pipe, at a UTF-8 terminal and on the printer; the same counts as
// the dialogue; the same bytes on one thread and on many; Ctrl-C.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/dialogue_texts.h"
#include "tests/run_program.h"

namespace {

using namespace expected;

// Under a UTF-8 locale unless the options name one: a surname argument is then UTF-8.
runner::Result run(std::vector<std::string> args, runner::RunOptions options = {},
                   std::string_view input = "") {
  options.args = std::move(args);
  if (options.environment.empty()) options.environment.emplace_back("LC_ALL", "C.UTF-8");
  return runner::run(ERLANG_LINES, input, options);
}

TEST(subcommand_output, AFullOrClosedOutputIsCode3AndALostReaderEndsQuietly) {
  const std::vector<std::vector<std::string>> commands = {
      {"lines", "0.01", "10"},
      {"loss", "--format", "csv", "18", "10"},
      {"load", "--format", "json", "15", "1%"},
      {"lines", "--format", "table", "0.01", "10"},
      {"lines", "--help"},
  };
  const std::vector<runner::FailingOutput> outputs = runner::failing_outputs();
  for (const auto& args : commands) {
    for (const auto& o : outputs) {
      const runner::Result r = run(args, o.output);
      EXPECT_EQ(r.exitcode, o.exitcode) << args[0] << " " << args[1] << ": " << o.error;
      EXPECT_EQ(r.error, o.error) << args[0] << " " << args[1];
    }
  }
}

const std::string kSurname = str(u8"Иванов"_cp866);
const std::string kTable = surname_line(kSurname) + kHeading + table_row("0.010", "10.000", 18) +
                           table_row("0.010", "20.000", 30);

TEST(subcommand_output, TheTableIsTheDialoguesPrintout) {
  // The dialogue's own printout of the same two results.
  const runner::Result dialogue =
      runner::run(ERLANG_LINES, kSurname + "\r\n0.01\r\n10\r\ny\r\ny\r\ny\r\n20\r\ny\r\nn\r\n");
  ASSERT_EQ(dialogue.printer, kTable);

  const std::vector<std::string> args = {"lines",  "--format", "table", "--surname",
                                         "Иванов", "1%",       "10",    "20"};
  const runner::Result piped = run(args);
  EXPECT_EQ(piped.output, kTable);  // CP866 on a pipe
  EXPECT_EQ(piped.printer, "");
  EXPECT_EQ(piped.exitcode, 0);

  std::vector<std::string> printing = args;
  printing.insert(printing.begin() + 1, "--print");
  const runner::Result printed = run(printing);
  EXPECT_EQ(printed.printer, dialogue.printer);
  EXPECT_EQ(printed.output, "");
  EXPECT_EQ(printed.exitcode, 0);

  // Under another locale the argument's bytes are taken as they are, as the console takes them.
  runner::RunOptions plain_locale;
  plain_locale.environment = {{"LC_ALL", "C"}};
  const runner::Result cp866 =
      run({"lines", "--format", "table", "--surname", kSurname, "1%", "10", "20"}, plain_locale);
  EXPECT_EQ(cp866.output, kTable);

  // --print alone asks for the table; no surname gives the dialogue's empty surname line.
  const runner::Result plain = run({"lines", "--print", "0.01", "10"});
  EXPECT_EQ(plain.printer, surname_line("") + kHeading + table_row("0.010", "10.000", 18));

  runner::RunOptions nowhere;
  nowhere.printer = "/nonexistent/printer";
  const runner::Result unready = run(printing, nowhere);
  EXPECT_EQ(unready.exitcode, 3);
  EXPECT_EQ(unready.error.rfind("erlang-lines: the printer is not ready", 0), 0u) << unready.error;
}

TEST(subcommand_output, TableRowsWithoutAnAnswerAreNamedAndLeftOut) {
  const runner::Result r = run({"lines", "--format", "table", "--surname",
                                "Смирнова-Константинопольская", "0.01", "10", "2000000", "33500"});
  // The surname as the dialogue takes it: 20 characters.
  EXPECT_EQ(r.output, surname_line(str(u8"Смирнова-Константино"_cp866)) + kHeading +
                          table_row("0.010", "10.000", 18) +
                          table_row("0.010", "33500.000", 33249));
  EXPECT_EQ(r.error,
            "erlang-lines: loss 0.01, load 2000000 left out of the table: more than 1,000,000 "
            "lines\n");
  EXPECT_EQ(r.exitcode, 1);
}

TEST(subcommand_output, TheTableAtAUtf8TerminalIsUtf8) {
  const std::string printer = runner::temp_file_path();
  runner::Terminal terminal(ERLANG_LINES, printer, {},
                            {"lines", "--format", "table", "--surname", "Иванов", "0.01", "10"});
  EXPECT_TRUE(terminal.expect("Иванов"));
  EXPECT_TRUE(terminal.expect("ПОТЕРИ          НАГРУЗКА       ЧИСЛО ЛИНИЙ"));
  EXPECT_TRUE(terminal.expect("0.010            10.000           18"));
  EXPECT_EQ(terminal.wait(), 0);
  EXPECT_EQ(runner::read_file(printer), "");
  std::remove(printer.c_str());
}

// The counts the dialogue shows, one calculation after another with a new loss each time.
std::vector<std::string> dialogue_counts(
    const std::vector<std::pair<std::string, std::string>>& cases) {
  std::string input = "x\r\n";
  for (const auto& [loss, load] : cases) input += loss + "\r\n" + load + "\r\nn\r\ny\r\nn\r\n";
  const runner::Result r = runner::run(ERLANG_LINES, input);
  std::vector<std::string> counts;
  const std::string shown = str(u8"ЧИСЛО ЛИНИЙ="_cp866);
  for (std::size_t at = r.output.find(shown); at != std::string::npos;
       at = r.output.find(shown, at + 1)) {
    const std::string field = r.output.substr(at + shown.size(), 7);
    counts.push_back(field.substr(field.find_first_not_of(' ')));
  }
  return counts;
}

TEST(subcommand_output, LinesGivesTheDialoguesCounts) {
  std::mt19937 engine(9);
  const auto pick = [&](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(engine);
  };
  std::vector<std::pair<std::string, std::string>> cases;
  std::string file;
  for (int i = 0; i < 60; ++i) {
    const std::string loss = "0.0" + std::string(static_cast<std::size_t>(pick(0, 3)), '0') +
                             std::to_string(pick(1, 99));
    const std::string load = std::to_string(pick(0, 3000)) + "." + std::to_string(pick(0, 99));
    cases.emplace_back(loss, load);
    file += loss + " " + load + "\n";
  }
  const std::vector<std::string> shown = dialogue_counts(cases);
  const runner::Result r = run({"lines", "--format", "csv", "--input", "-"}, {}, file);
  ASSERT_EQ(r.exitcode, 0);
  std::vector<std::string> counts;
  for (std::size_t at = r.output.find("\r\n") + 2; at < r.output.size();) {
    const std::size_t end = r.output.find("\r\n", at);
    const std::string row = r.output.substr(at, end - at);
    const std::size_t second = row.find(',', row.find(',') + 1);
    counts.push_back(row.substr(second + 1, row.find(',', second + 1) - second - 1));
    at = end + 2;
  }
  EXPECT_EQ(counts, shown);
  EXPECT_EQ(counts.size(), cases.size());
}

TEST(subcommand_output, OneThreadAndManyWriteTheSameBytes) {
  const std::vector<std::vector<std::string>> commands = {
      {"lines", "--format", "csv", "--loss", "1%", "--loss", "0.1%", "0.5:4000.5:1"},
      {"loss", "--format", "json", "--lines", "1:3000:1", "--lines", "10", "1:5:0.5"},
      {"load", "--lines", "1:120:1", "1%", "5%"},
  };
  for (auto args : commands) {
    args.insert(args.begin() + 1, "-j1");
    const runner::Result one = run(args);
    args[1] = "-j16";
    const runner::Result many = run(args);
    EXPECT_EQ(one.exitcode, 0) << args[0];
    EXPECT_EQ(many.output, one.output) << args[0];
    EXPECT_GT(one.output.size(), 1000u);
  }
}

// SIGTERM while a block of rows waits on a full pipe, the pipe taken at a different byte each
// time: the output that remains is whole lines of the rows, and the signal ended the program.
TEST(subcommand_output, AStopWhileRowsAreWrittenLeavesWholeLines) {
  const std::vector<std::string> formats = {"text", "csv", "json"};
  std::vector<std::string> wholes;
  for (const std::string& format : formats) {
    wholes.push_back(run({"lines", "--format", format, "1%", "0:300:0.001"}).output);
  }
  for (std::size_t i = 0; i < 18; ++i) {
    runner::RunOptions o;
    o.args = {"lines", "--format", formats[i % 3], "1%", "0:300:0.001"};
    o.output_stalls_after = 1000 + i * 6007;
    runner::Running child(ERLANG_LINES, "", o);
    if (!child.await_full_output()) break;
    kill(child.pid(), SIGTERM);
    child.resume_output();
    const runner::Result r = child.finish();
    SCOPED_TRACE(formats[i % 3] + " taken from byte " + std::to_string(*o.output_stalls_after));
    EXPECT_EQ(r.exitcode, -SIGTERM);
    ASSERT_FALSE(r.output.empty());
    EXPECT_EQ(r.output.back(), '\n')
        << "the output ends within a line, at byte " << r.output.size();
    EXPECT_LT(r.output.size(), wholes[i % 3].size());
    EXPECT_TRUE(wholes[i % 3].starts_with(r.output));
  }
}

// -j above the CPUs that the program may use starts no more threads than those CPUs, while its
// rows wait on a full pipe, and writes the same bytes.
TEST(subcommand_output, MoreJobsThanCpusTakeTheCpus) {
  cpu_set_t cpus;
  ASSERT_EQ(sched_getaffinity(0, sizeof cpus, &cpus), 0);
  runner::RunOptions o;
  o.args = {"lines", "-j", "1024", "1%", "0:100:0.001"};
  o.output_stalls_after = 0;
  runner::Running child(ERLANG_LINES, "", o);
  ASSERT_TRUE(child.await_full_output());
  const std::filesystem::path tasks = "/proc/" + std::to_string(child.pid()) + "/task";
  const auto threads = std::distance(std::filesystem::directory_iterator(tasks),
                                     std::filesystem::directory_iterator());
  EXPECT_LE(threads, CPU_COUNT(&cpus) + 1) << "the workers and the one that writes";
  child.resume_output();
  const runner::Result r = child.finish();
  EXPECT_EQ(r.exitcode, 0);
  EXPECT_EQ(r.output, run({"lines", "-j", "1", "1%", "0:100:0.001"}).output);
}

// A long calculation interrupted: the default action of the signal ends it.
TEST(subcommand_output, CtrlCEndsASubcommand) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGINT, SIG_DFL);
    const int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 1);
    execl(ERLANG_LINES, ERLANG_LINES, "lines", "-j", "1", "0.000001", "1:1000000:1", nullptr);
    _exit(127);
  }
  ASSERT_GT(pid, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(pid, SIGINT);
  int status = 0;
  for (int waited = 0; waitpid(pid, &status, WNOHANG) == 0; ++waited) {
    if (waited == 500) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      FAIL() << "Ctrl-C did not end the subcommand";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGINT);
}

}  // namespace
