// Printing through the real print spooler: a scheduler of the test's own, with a raw queue whose
// backend captures each job, receives the printed table as the program hands it to lp. Where no
// scheduler can be set up, the tests are skipped with the reason.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>

#include "tests/spooler_fixture.h"
#include "tests/stream_fixture.h"

namespace {

using namespace spooler;

// A scheduler of the test's own: configuration, spool, logs and captured jobs in one temporary
// directory, with one raw queue whose backend writes each job's bytes to out/job-<id>.
class Scheduler {
 public:
  static constexpr const char* kQueue = "erlangtest";
  // Sets it up and waits until it runs; the reason when it cannot, else empty.
  std::string start();
  // Ends the scheduler and waits for it.
  void stop();
  const TempDir& dir() const { return dir_; }
  std::string socket() const { return dir_ / "cups.sock"; }

 private:
  void configure();
  std::string log_tail() const;
  TempDir dir_;
  pid_t pid_ = -1;
};

// The path of an installed program in the system's program directories; empty when none has it.
std::string find_program(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs a client of the scheduler; its output and exit code.
runner::Result client(const std::string& program, std::vector<std::string> args) {
  runner::RunOptions options;
  options.spooler = true;
  options.args = std::move(args);
  return runner::run(program, "", options);
}

void Scheduler::configure() {
  const TempDir& d = dir_;
  for (const char* sub : {"bin/backend", "spool", "cache", "state", "logs", "etc", "out"}) {
    fs::create_directories(d / sub);
  }
  const auto open = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                    fs::perms::others_read | fs::perms::others_exec;
  for (const char* sub : {"", "bin", "bin/backend"}) fs::permissions(d / sub, open);
  fs::permissions(d / "out", fs::perms::all);
  for (const char* sub : {"daemon", "filter", "cgi-bin", "driver", "monitor", "notifier"}) {
    const std::string system = std::string("/usr/lib/cups/") + sub;
    if (fs::exists(system)) fs::create_directory_symlink(system, d / (std::string("bin/") + sub));
  }
  // Owner-only: the scheduler runs such a backend as the owner, who may write to out/.
  write_file(d / "bin/backend/capture", runner::read_file(CAPTURE_BACKEND), fs::perms::owner_all);
  write_file(d / "cupsd.conf",
             "Listen " + socket() +
                 "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                 // A job whose document never ends is dropped soon, not after 15 minutes.
                 "MultipleOperationTimeout 1\n"
                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
             fs::perms::owner_read | fs::perms::owner_write);
  write_file(d / "cups-files.conf",
             "ServerRoot " + d / "etc" + "\nServerBin " + d / "bin" +
                 "\nDataDir /usr/share/cups\nRequestRoot " + d / "spool" + "\nCacheDir " +
                 d / "cache" + "\nStateDir " + d / "state" + "\nTempDir " + d / "spool" +
                 "\nAccessLog " + d / "logs/access_log" + "\nErrorLog " + d / "logs/error_log" +
                 "\nPageLog " + d / "logs/page_log" + "\nPrintcap " + d / "state/printcap" +
                 "\nUser lp\nGroup lp\nSystemGroup root\nFileDevice No\n",
             fs::perms::owner_read | fs::perms::owner_write);
}

std::string Scheduler::log_tail() const {
  const std::string log = dir_.read_handle("logs/cupsd.out") + dir_.read_handle("logs/error_log");
  return log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
}

std::string Scheduler::start() {
  const std::string cupsd = find_program("cupsd"), lpstat = find_program("lpstat"),
                    lpadmin = find_program("lpadmin");
  if (cupsd.empty()) return "cupsd not installed (apt-get install cups)";
  if (lpstat.empty() || lpadmin.empty() || find_program("lp").empty()) {
    return "lp, lpstat or lpadmin not installed (apt-get install cups-client)";
  }
  if (dir_.path.empty()) return "no temporary directory";
  configure();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  const std::string out = dir_ / "logs/cupsd.out";
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  const std::string conf = dir_ / "cupsd.conf", files = dir_ / "cups-files.conf";
  const char* argv[] = {"cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), nullptr};
  const int error = ::posix_spawn(&pid_, cupsd.c_str(), &actions, nullptr,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) return "cupsd could not be started: " + std::string(std::strerror(error));
  const bool running = await_true(
      [&] {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return pid_ = -1, true;
        return client(lpstat, {"-r"}).output == "scheduler is running\n";
      },
      std::chrono::seconds(20));
  if (!running || pid_ < 0) return "cupsd did not come up:\n" + log_tail();
  const runner::Result added =
      client(lpadmin, {"-p", kQueue, "-v", "capture:/", "-E", "-m", "raw"});
  if (added.exitcode != 0) return "lpadmin could not add the raw queue:\n" + log_tail();
  return {};
}

void Scheduler::stop() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  if (!await_true([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; },
                  std::chrono::seconds(20))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

// One scheduler for the tests of a process; each test is skipped with the reason when it could
// not be set up.
class real_spooler : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler_ = new Scheduler;
    cupsserver_.emplace("CUPS_SERVER", scheduler_->socket());  // for the clients run here
    lpdest_.emplace("LPDEST", std::nullopt);  // it would take precedence over PRINTER
    skipreason_ = scheduler_->start();
  }
  static void TearDownTestSuite() {
    scheduler_->stop();
    delete scheduler_;
    scheduler_ = nullptr;
    lpdest_.reset();
    cupsserver_.reset();
  }
  void SetUp() override {
    if (!skipreason_.empty()) GTEST_SKIP() << skipreason_;
  }

  // The program run with PRINTER naming the test's queue.
  static runner::Result print_to_queue(const std::string& input,
                                       const std::string& queue = Scheduler::kQueue) {
    runner::RunOptions options;
    options.spooler = true;
    const std::string lp = find_program("lp");
    options.environment = {{"PATH", lp.substr(0, lp.rfind('/'))},
                           {"PRINTER", queue},
                           {"CUPS_SERVER", scheduler_->socket()}};
    return runner::run(ERLANG_LINES, input, options);
  }
  // The captured jobs' file names.
  static std::set<std::string> job_files() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(scheduler_->dir() / "out")) {
      const std::string name = entry.path().filename();
      if (name.rfind("job-", 0) == 0) names.insert(name);
    }
    return names;
  }
  // The jobs the scheduler knows of, done or not, one line each.
  static std::string jobs_listed() {
    return client(find_program("lpstat"), {"-W", "all", "-o"}).output;
  }
  // The jobs still queued, one line each.
  static std::string jobs_queued() { return client(find_program("lpstat"), {"-o"}).output; }

  static inline Scheduler* scheduler_ = nullptr;
  static inline std::string skipreason_;
  static inline std::optional<Environment> cupsserver_, lpdest_;
};

TEST_F(real_spooler, TheTableArrivesInUtf8) {
  const std::set<std::string> before = job_files();
  const runner::Result run = print_to_queue(kExampleIn);
  EXPECT_EQ(run.output, kStart + kExampleDialogue);
  EXPECT_EQ(run.exitcode, 0);
  std::string job;
  const bool arrived = await_true(
      [&] {
        for (const std::string& name : job_files()) {
          if (before.count(name) == 0)
            return job = scheduler_->dir().read_handle("out/" + name), true;
        }
        return false;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(arrived) << "no job reached the backend; jobs listed:\n" << jobs_listed();
  EXPECT_EQ(job, kTableUtf8);
}

TEST_F(real_spooler, NothingRememberedSendsNoJob) {
  const std::string listed = jobs_listed();
  const runner::Result run = print_to_queue(kNothingIn);
  EXPECT_EQ(run.output, kStart + kNothingDialogue);
  EXPECT_EQ(run.exitcode, 0);
  // lp has handed over any job before the program ends, so the list is already complete.
  EXPECT_EQ(jobs_listed(), listed);
}

// lp refuses a queue that the scheduler does not have: the table stays on the console.
TEST_F(real_spooler, AnUnknownQueueLeavesTheTableOnTheConsole) {
  const runner::Result run = print_to_queue(kExampleIn, "nosuchqueue");
  EXPECT_EQ(run.output, kStart + kExampleDialogue + kPrinterFailed + kTable);
  EXPECT_EQ(run.error, "");  // what lp said stays its own
  EXPECT_EQ(run.exitcode, 0);
}

// No destination anywhere: neither variable, no default on the scheduler, no options file of
// the user's or the system's. The command line repeats lp's own words.
TEST_F(real_spooler, NoDestinationIsSaidInLpsWords) {
  TempDir home;
  Environment printer("PRINTER", std::nullopt);
  runner::RunOptions options;
  options.spooler = true;
  options.args = {"lines", "--print", "0.01", "10"};
  const std::string lp = find_program("lp");
  options.environment = {{"PATH", lp.substr(0, lp.rfind('/'))},
                         {"CUPS_SERVER", scheduler_->socket()},
                         {"HOME", home.path},
                         {"CUPS_SERVERROOT", home.path},
                         {"LC_ALL", "C"}};
  const runner::Result run = runner::run(ERLANG_LINES, "", options);
  EXPECT_EQ(run.error,
            "erlang-lines: cannot print: lp ended with status 1: lp: Error - No default "
            "destination.\n");
  EXPECT_EQ(run.exitcode, 3);
  EXPECT_EQ(run.output, "");
}

// The break key while the scheduler is still receiving the table. A stand-in lp on PATH hands
// the real lp the job's first line and holds the rest back, so that the job is still arriving
// when the key comes. The program terminates lp before the table's end can reach the scheduler,
// which then drops the job: nothing is printed, and nothing stays queued.
TEST_F(real_spooler, TheBreakKeyCancelsAJobStillArriving) {
  TempDir relay;
  fs::create_directories(relay / "bin");
  write_file(relay / "bin/lp",
             "#!/bin/sh\nPATH=/usr/bin:/bin\nD=" + relay.path +
                 "\nmkfifo \"$D/fifo\"\nexec 3<&0\n" +
                 "{ IFS= read -r line <&3; printf '%s\\n' \"$line\"; : >\"$D/relayed\"; " +
                 "exec sleep 30; } >\"$D/fifo\" &\necho $! >\"$D/holder\"\n" + "exec " +
                 find_program("lp") + " \"$@\" <\"$D/fifo\" 3<&-\n",
             fs::perms::owner_all);
  const std::set<std::string> before = job_files();
  const std::string queued = jobs_queued();
  runner::RunOptions options;
  options.spooler = true;
  options.environment = {{"PATH", relay / "bin"},
                         {"PRINTER", Scheduler::kQueue},
                         {"CUPS_SERVER", scheduler_->socket()}};
  runner::Running run(ERLANG_LINES, kExampleIn, options);
  const bool arriving = await_true([&] { return relay.has("relayed") && jobs_queued() != queued; },
                                   std::chrono::seconds(20));
  ::kill(run.pid(), SIGINT);
  const runner::Result ended = run.finish();
  const bool dropped =
      await_true([&] { return jobs_queued() == queued; }, std::chrono::seconds(60));
  const std::string holder = relay.read_handle("holder");
  if (!holder.empty()) ::kill(std::atoi(holder.c_str()), SIGKILL);
  ASSERT_TRUE(arriving) << "the job never reached the scheduler; jobs listed:\n" << jobs_listed();
  EXPECT_EQ(ended.exitcode, 255);
  EXPECT_EQ(ended.output, kStart + kExampleDialogue);
  EXPECT_TRUE(dropped) << "the job stayed queued:\n" << jobs_queued();
  EXPECT_EQ(job_files(), before);
}

}  // namespace
