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
class SCHEDULER {
 public:
  static constexpr const char* QUEUE = "erlangtest";
  // Sets it up and waits until it runs; the reason when it cannot, else empty.
  std::string START();
  // Ends the scheduler and waits for it.
  void STOP();
  const TEMPDIR& DIR() const { return dir_; }
  std::string SOCKET() const { return dir_ / "cups.sock"; }

 private:
  void CONFIGURE();
  std::string LOGTAIL() const;
  TEMPDIR dir_;
  pid_t pid_ = -1;
};

// The path of an installed program in the system's program directories; empty when none has it.
std::string FINDPROGRAM(const std::string& name) {
  for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin"}) {
    const std::string path = std::string(dir) + "/" + name;
    if (::access(path.c_str(), X_OK) == 0) return path;
  }
  return {};
}

// Runs a client of the scheduler; its output and exit code.
runner::RESULT CLIENT(const std::string& program, std::vector<std::string> args) {
  runner::OPTIONS options;
  options.spooler = true;
  options.args = std::move(args);
  return runner::RUN(program, "", options);
}

void SCHEDULER::CONFIGURE() {
  const TEMPDIR& d = dir_;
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
  WRITEFILE(d / "bin/backend/capture", runner::READFILE(CAPTURE_BACKEND), fs::perms::owner_all);
  WRITEFILE(d / "cupsd.conf",
            "Listen " + SOCKET() +
                "\nLogLevel debug\nWebInterface No\nBrowsing No\n"
                // A job whose document never ends is dropped soon, not after 15 minutes.
                "MultipleOperationTimeout 1\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n",
            fs::perms::owner_read | fs::perms::owner_write);
  WRITEFILE(d / "cups-files.conf",
            "ServerRoot " + d / "etc" + "\nServerBin " + d / "bin" +
                "\nDataDir /usr/share/cups\nRequestRoot " + d / "spool" + "\nCacheDir " +
                d / "cache" + "\nStateDir " + d / "state" + "\nTempDir " + d / "spool" +
                "\nAccessLog " + d / "logs/access_log" + "\nErrorLog " + d / "logs/error_log" +
                "\nPageLog " + d / "logs/page_log" + "\nPrintcap " + d / "state/printcap" +
                "\nUser lp\nGroup lp\nSystemGroup root\nFileDevice No\n",
            fs::perms::owner_read | fs::perms::owner_write);
}

std::string SCHEDULER::LOGTAIL() const {
  const std::string log = dir_.READ("logs/cupsd.out") + dir_.READ("logs/error_log");
  return log.substr(log.size() > 2000 ? log.size() - 2000 : 0);
}

std::string SCHEDULER::START() {
  const std::string cupsd = FINDPROGRAM("cupsd"), lpstat = FINDPROGRAM("lpstat"),
                    lpadmin = FINDPROGRAM("lpadmin");
  if (cupsd.empty() || lpstat.empty() || lpadmin.empty() || FINDPROGRAM("lp").empty()) {
    return "no cupsd, lpstat, lpadmin or lp installed";
  }
  if (dir_.path.empty()) return "no temporary directory";
  CONFIGURE();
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
  const bool running = AWAIT(
      [&] {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return pid_ = -1, true;
        return CLIENT(lpstat, {"-r"}).output == "scheduler is running\n";
      },
      std::chrono::seconds(20));
  if (!running || pid_ < 0) return "cupsd did not come up:\n" + LOGTAIL();
  const runner::RESULT added = CLIENT(lpadmin, {"-p", QUEUE, "-v", "capture:/", "-E", "-m", "raw"});
  if (added.exitcode != 0) return "lpadmin could not add the raw queue:\n" + LOGTAIL();
  return {};
}

void SCHEDULER::STOP() {
  if (pid_ < 0) return;
  ::kill(pid_, SIGTERM);
  if (!AWAIT([&] { return ::waitpid(pid_, nullptr, WNOHANG) == pid_; }, std::chrono::seconds(20))) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_ = -1;
}

// One scheduler for the tests of a process; each test is skipped with the reason when it could
// not be set up.
class REALSPOOLER : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scheduler_ = new SCHEDULER;
    cupsserver_.emplace("CUPS_SERVER", scheduler_->SOCKET());  // for the clients run here
    lpdest_.emplace("LPDEST", std::nullopt);  // it would take precedence over PRINTER
    skipreason_ = scheduler_->START();
  }
  static void TearDownTestSuite() {
    scheduler_->STOP();
    delete scheduler_;
    scheduler_ = nullptr;
    lpdest_.reset();
    cupsserver_.reset();
  }
  void SetUp() override {
    if (!skipreason_.empty()) GTEST_SKIP() << skipreason_;
  }

  // The program run with PRINTER naming the test's queue.
  static runner::RESULT PRINTTOQUEUE(const std::string& input,
                                     const std::string& queue = SCHEDULER::QUEUE) {
    runner::OPTIONS options;
    options.spooler = true;
    const std::string lp = FINDPROGRAM("lp");
    options.environment = {{"PATH", lp.substr(0, lp.rfind('/'))},
                           {"PRINTER", queue},
                           {"CUPS_SERVER", scheduler_->SOCKET()}};
    return runner::RUN(ERLANG_LINES, input, options);
  }
  // The captured jobs' file names.
  static std::set<std::string> JOBFILES() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(scheduler_->DIR() / "out")) {
      const std::string name = entry.path().filename();
      if (name.rfind("job-", 0) == 0) names.insert(name);
    }
    return names;
  }
  // The jobs the scheduler knows of, done or not, one line each.
  static std::string JOBSLISTED() {
    return CLIENT(FINDPROGRAM("lpstat"), {"-W", "all", "-o"}).output;
  }
  // The jobs still queued, one line each.
  static std::string JOBSQUEUED() { return CLIENT(FINDPROGRAM("lpstat"), {"-o"}).output; }

  static inline SCHEDULER* scheduler_ = nullptr;
  static inline std::string skipreason_;
  static inline std::optional<ENVIRONMENT> cupsserver_, lpdest_;
};

TEST_F(REALSPOOLER, TheTableArrivesInUtf8) {
  const std::set<std::string> before = JOBFILES();
  const runner::RESULT run = PRINTTOQUEUE(EXAMPLEIN);
  EXPECT_EQ(run.output, START + EXAMPLEDIALOGUE);
  EXPECT_EQ(run.exitcode, 0);
  std::string job;
  const bool arrived = AWAIT(
      [&] {
        for (const std::string& name : JOBFILES()) {
          if (before.count(name) == 0) return job = scheduler_->DIR().READ("out/" + name), true;
        }
        return false;
      },
      std::chrono::seconds(30));
  ASSERT_TRUE(arrived) << "no job reached the backend; jobs listed:\n" << JOBSLISTED();
  EXPECT_EQ(job, TABLEUTF8);
}

TEST_F(REALSPOOLER, NothingRememberedSendsNoJob) {
  const std::string listed = JOBSLISTED();
  const runner::RESULT run = PRINTTOQUEUE(NOTHINGIN);
  EXPECT_EQ(run.output, START + NOTHINGDIALOGUE);
  EXPECT_EQ(run.exitcode, 0);
  // lp has handed over any job before the program ends, so the list is already complete.
  EXPECT_EQ(JOBSLISTED(), listed);
}

// lp refuses a queue that the scheduler does not have: the table stays on the console.
TEST_F(REALSPOOLER, AnUnknownQueueLeavesTheTableOnTheConsole) {
  const runner::RESULT run = PRINTTOQUEUE(EXAMPLEIN, "nosuchqueue");
  EXPECT_EQ(run.output, START + EXAMPLEDIALOGUE + PRINTERFAILED + TABLE);
  EXPECT_EQ(run.exitcode, 0);
}

// The break key while the scheduler is still receiving the table. A stand-in lp on PATH hands
// the real lp the job's first line and holds the rest back, so that the job is still arriving
// when the key comes. The program terminates lp before the table's end can reach the scheduler,
// which then drops the job: nothing is printed, and nothing stays queued.
TEST_F(REALSPOOLER, TheBreakKeyCancelsAJobStillArriving) {
  TEMPDIR relay;
  fs::create_directories(relay / "bin");
  WRITEFILE(relay / "bin/lp",
            "#!/bin/sh\nPATH=/usr/bin:/bin\nD=" + relay.path + "\nmkfifo \"$D/fifo\"\nexec 3<&0\n" +
                "{ IFS= read -r line <&3; printf '%s\\n' \"$line\"; : >\"$D/relayed\"; " +
                "exec sleep 30; } >\"$D/fifo\" &\necho $! >\"$D/holder\"\n" + "exec " +
                FINDPROGRAM("lp") + " \"$@\" <\"$D/fifo\" 3<&-\n",
            fs::perms::owner_all);
  const std::set<std::string> before = JOBFILES();
  const std::string queued = JOBSQUEUED();
  runner::OPTIONS options;
  options.spooler = true;
  options.environment = {{"PATH", relay / "bin"},
                         {"PRINTER", SCHEDULER::QUEUE},
                         {"CUPS_SERVER", scheduler_->SOCKET()}};
  runner::Running run(ERLANG_LINES, EXAMPLEIN, options);
  const bool arriving = AWAIT([&] { return relay.HAS("relayed") && JOBSQUEUED() != queued; },
                              std::chrono::seconds(20));
  ::kill(run.pid(), SIGINT);
  const runner::RESULT ended = run.finish();
  const bool dropped = AWAIT([&] { return JOBSQUEUED() == queued; }, std::chrono::seconds(60));
  const std::string holder = relay.READ("holder");
  if (!holder.empty()) ::kill(std::atoi(holder.c_str()), SIGKILL);
  ASSERT_TRUE(arriving) << "the job never reached the scheduler; jobs listed:\n" << JOBSLISTED();
  EXPECT_EQ(ended.exitcode, 255);
  EXPECT_EQ(ended.output, START + EXAMPLEDIALOGUE);
  EXPECT_TRUE(dropped) << "the job stayed queued:\n" << JOBSQUEUED();
  EXPECT_EQ(JOBFILES(), before);
}

}  // namespace
