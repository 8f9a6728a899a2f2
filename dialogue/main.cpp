// erlang-lines: start-up, then the dialogue, which ends the process itself. Arguments are only
// --help and --version.
#include <span>

#include "dialogue/commandline.h"
#include "dialogue/dialogue.h"
#include "dialogue/termination.h"

int main(int argc, char** argv) {
  if (argc > 1) return command_line(std::span<char* const>(argv + 1, argv + argc));
  startup();
  dialogue();
}
