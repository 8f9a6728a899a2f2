// The searches of `erlang-lines lines --format csv LOSS FROM:TO:STEP` for whole loads in hardware
// double, one after another, the way a table is usually computed, written as its rows (the same
// header and columns, CSV lines ending in CR LF): the program that the whole `lines` process is
// measured beside. Double rounds otherwise, so now and then a blocking differs in its last digit
// (at 0.01 1 10000 1, one row of 10000).
//
//   lines-double LOSS FROM TO STEP     (FROM, TO, STEP whole numbers)
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kMostLines = 1000000;

int lines_for(double loss, double load, double& blocking) {
  double ev = 1.0;
  for (int v = 1;; ++v) {
    const double product = ev * load;
    ev = product / (v + product);
    if (ev < loss || v == kMostLines) {
      blocking = ev;
      return ev < loss ? v : 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: lines-double LOSS FROM TO STEP\n");
    return 2;
  }
  const double loss = std::strtod(argv[1], nullptr);
  const long from = std::strtol(argv[2], nullptr, 10);
  const long to = std::strtol(argv[3], nullptr, 10);
  const long step = std::strtol(argv[4], nullptr, 10);
  if (step <= 0) return 2;
  std::printf("loss,load,lines,blocking,reason\r\n");
  for (long load = from; load <= to; load += step) {
    double blocking = 0;
    const int lines = lines_for(loss, static_cast<double>(load), blocking);
    if (lines == 0) {
      std::printf("%s,%ld,,,more than 1000000 lines\r\n", argv[1], load);
    } else {
      std::printf("%s,%ld,%d,%#.6g,\r\n", argv[1], load, lines, blocking);
    }
  }
  return 0;
}
