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
#include "options/options.h"

namespace commands {

struct SubcommandOptions {
  Question question = Question::lines;
  std::string name;                 // the subcommand
  std::vector<std::string> firsts;  // --loss or --lines
  std::vector<std::string> values;  // the arguments that are not options
  std::optional<std::string> input;
  std::optional<std::string> format;
  std::optional<std::string> surname;
  std::optional<std::string> jobs;
  ModelArguments model;
  TrafficArguments traffic;
  bool carried = false;
  bool print = false;
  bool help = false;
};

using options::Usage;

// Reads the subcommand's name args[0] and the arguments after it by the one option parser; a
// usage error, with where to read more, ends the reading.
std::variant<SubcommandOptions, Usage> parse_options(std::span<char* const> args);

std::variant<Plan, Usage> plan_of(const SubcommandOptions& o);
std::variant<Format, Usage> format_of(const SubcommandOptions& o);
std::variant<unsigned, Usage> threads_of(const SubcommandOptions& o);

}  // namespace commands
