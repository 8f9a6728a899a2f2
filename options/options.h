// The command line's options, read one way for every command of the program: the subcommands,
// `serve`, and the program's own --help and --version. A command lists its options in a table;
// parse gives back each option as given, in order, and the arguments that are not options, or
// the one message for what it refuses. Values stay text: each command reads them by its own
// rules. The spellings: --name=VALUE and --name VALUE; a short name -jVALUE and -j VALUE; a
// switch alone; "--" ends the options; an argument such as -1 or -.5 is a value, not an option.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace options {

// What an option takes: nothing (a switch, on however often it is given), one value (the option
// given at most once), or one value each time it is given.
enum class Takes { nothing, value, values };

struct Option {
  std::string_view name;  // "--format"
  Takes takes = Takes::value;
  std::string_view short_name = {};  // "-j", or none
};

// An option as given: its place in the table and its value (empty for a switch).
struct Given {
  std::size_t option;
  std::string value;
};

struct Parsed {
  std::vector<Given> given;           // in the order given
  std::vector<std::string> operands;  // the other arguments, in their order
};

// A usage error: its message, without the program's name.
struct Usage {
  std::string message;
};

// Reads args by the table. command names the command in the messages ("lines", "serve"; empty
// for the program itself); without operands, an argument that is not an option is refused. The
// first fault in the order of the arguments is the one said.
std::variant<Parsed, Usage> parse(std::span<const Option> table, std::span<char* const> args,
                                  std::string_view command, bool operands);

// A usage message with where the user reads more: "MESSAGE (try erlang-lines lines --help)",
// "MESSAGE (try erlang-lines --help)" for the program itself.
std::string with_help(std::string_view message, std::string_view command);

// The value of -j, --jobs: a whole number from 1 to most.
std::variant<unsigned, Usage> jobs(std::string_view text, unsigned most);

}  // namespace options
