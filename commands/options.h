// The subcommands' options as the command line gives them, and what they ask for: the plan of
// the rows (from the values or an input file), the format and the threads. Shared by the parsing
// and the output of the subcommands.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "commands/calculation.h"
#include "commands/writers.h"

namespace commands {

struct Options {
  Question question = Question::lines;
  std::string name;                 // the subcommand
  std::vector<std::string> firsts;  // --loss or --lines
  std::vector<std::string> values;  // the arguments that are not options
  std::optional<std::string> input;
  std::optional<std::string> format;
  std::optional<std::string> surname;
  std::optional<std::string> jobs;
  ModelArguments model;
  bool print = false;
  bool help = false;
};

// A usage error: its message, without the program's name.
struct Usage {
  std::string message;
};

// Reads the arguments after the subcommand's name args[0]; a usage error ends the reading.
std::optional<Usage> parse_options(std::span<char* const> args, Options& o);

// " (try erlang-lines lines --help)"
std::string try_help(const Options& o);

std::variant<Plan, Usage> plan_of(const Options& o);
std::variant<Format, Usage> format_of(const Options& o);
std::variant<unsigned, Usage> threads_of(const Options& o);

}  // namespace commands
