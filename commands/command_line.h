// The subcommands lines, loss and load on the command line: their options and values, their
// output in the format asked for, and their exit codes.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "commands/calculation.h"

namespace commands {

// Exit codes of the subcommands.
inline constexpr int kAllAnswered = 0;
inline constexpr int kSomeUnanswered = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kOutputFailed = 3;

// Whether name is one of the subcommands.
bool is_subcommand(std::string_view name);

// Runs the subcommand args[0] with the arguments after it; returns the exit code. A reader of
// the standard output that has gone ends the process by the broken-pipe signal.
int run_subcommand(std::span<char* const> args);

// Writes an answer to the command line (a --help text, the version) to the standard output as
// the subcommands write their rows: returns kAllAnswered, or kOutputFailed once the failure is
// said on the standard error; a reader that has gone ends the process by the broken-pipe signal.
int write_answer(std::string_view text);

// The --help text of a subcommand.
std::string subcommand_help(Question question);

// The subcommand table (table_command.cpp), args[0] its name; and its --help text.
int run_table(std::span<char* const> args);
std::string table_help();

}  // namespace commands
