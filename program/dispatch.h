// The program's arguments: the first names a subcommand (lines, loss, load), `serve`, or is the
// program's own --help or --version, which answer without the dialogue's start-up; anything
// else is refused.
#pragma once

#include <span>

namespace program {

// Answers the arguments (argv[1] on); returns the exit code: the subcommand's or serve's, 0 after
// --help or --version (3 when their text could not be written), 2 for any other argument.
int dispatch(std::span<char* const> args);

}  // namespace program
