// The command line: the program itself takes no arguments; --help and --version answer and end
// the run before start-up, and anything else is refused.
#pragma once

#include <span>

// Answers the arguments (argv[1] on); returns the exit code: 0 after --help or --version (3 when
// their text could not be written), 2 for any other argument.
int command_line(std::span<char* const> args);
