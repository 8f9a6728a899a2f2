// erlang-lines: without arguments the dialogue, after start-up, which ends the process itself;
// with arguments the program's own --help and --version, a subcommand, or `serve`.
#include <span>

#include "dialogue/dialogue.h"
#include "dialogue/termination.h"
#include "program/dispatch.h"

int main(int argc, char** argv) {
  if (argc > 1) return program::dispatch(std::span<char* const>(argv + 1, argv + argc));
  dialogue::startup();
  dialogue::run();
}
