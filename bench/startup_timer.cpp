// Times two commands as whole processes, in turn (A B A B ...) after a few runs of each that are
// not counted, with their output thrown away: each one's median wall and CPU time (user and
// system, from the kernel's accounting of the finished child), and the medians of the ratios
// A/B pair by pair, which hold when the machine's speed drifts during the runs.
//
// Usage: startup_timer RUNS A [ARG...] --vs B [ARG...]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

extern char** environ;

namespace {

struct Run {
  double wall_ms = 0;
  double cpu_ms = 0;
};

double milliseconds(const timeval& time) {
  return time.tv_sec * 1e3 + time.tv_usec / 1e3;
}

// One run of the command, its standard output and error to /dev/null.
Run run(std::vector<char*>& argv) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const auto start = std::chrono::steady_clock::now();
  pid_t child = 0;
  if (posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "startup_timer: cannot start %s\n", argv[0]);
    std::exit(2);
  }
  int status = 0;
  rusage usage{};
  wait4(child, &status, 0, &usage);
  const std::chrono::duration<double, std::milli> wall = std::chrono::steady_clock::now() - start;
  posix_spawn_file_actions_destroy(&actions);
  return {wall.count(), milliseconds(usage.ru_utime) + milliseconds(usage.ru_stime)};
}

double median(std::vector<double> values) {
  std::ranges::sort(values);
  const std::size_t half = values.size() / 2;
  return values.size() % 2 != 0 ? values[half] : (values[half - 1] + values[half]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const std::span<char*> args(argv, static_cast<std::size_t>(argc));
  const auto vs = std::ranges::find_if(args, [](const char* a) { return !std::strcmp(a, "--vs"); });
  if (argc < 5 || vs == args.end() || vs - args.begin() < 3 || vs + 1 == args.end()) {
    std::fprintf(stderr, "usage: startup_timer RUNS A [ARG...] --vs B [ARG...]\n");
    return 2;
  }
  const int runs = std::max(1, std::atoi(args[1]));
  std::vector<char*> a(args.begin() + 2, vs), b(vs + 1, args.end());
  a.push_back(nullptr);
  b.push_back(nullptr);
  for (int i = 0; i < 5; ++i) run(a), run(b);
  std::vector<double> a_wall, a_cpu, b_wall, b_cpu, wall_ratio, cpu_ratio;
  for (int i = 0; i < runs; ++i) {
    const Run x = run(a), y = run(b);
    a_wall.push_back(x.wall_ms), a_cpu.push_back(x.cpu_ms);
    b_wall.push_back(y.wall_ms), b_cpu.push_back(y.cpu_ms);
    wall_ratio.push_back(x.wall_ms / y.wall_ms);
    if (y.cpu_ms > 0) cpu_ratio.push_back(x.cpu_ms / y.cpu_ms);
  }
  std::printf("  A wall %.2f ms, cpu %.2f ms; B wall %.2f ms, cpu %.2f ms (medians of %d)\n",
              median(a_wall), median(a_cpu), median(b_wall), median(b_cpu), runs);
  std::printf("  A/B wall %.2f", median(wall_ratio));
  if (!cpu_ratio.empty()) std::printf(", cpu %.2f", median(cpu_ratio));
  std::printf(" (medians of the pairs)\n");
}
