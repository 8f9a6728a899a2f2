#include <cstdio>

int main() {
  std::puts("erlang-lines: not finished yet");
  return 0;
}
