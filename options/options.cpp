// The one option parser: an argument at a time, each option by its table entry.
#include "options/options.h"

#include <optional>
#include <utility>

namespace options {

namespace {

// Messages quote at most this much of an argument.
constexpr std::size_t kMostQuoted = 200;

// Values such as -1 and -.5 are values, for the value rules to answer.
bool looks_like_value(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// "unknown option '--x' for lines": what is refused, the argument as given (in part), and the
// command it was given to.
Usage unknown(std::string_view what, std::string_view arg, std::string_view command) {
  std::string message = "unknown ";
  message.append(what).append(" '").append(arg.substr(0, kMostQuoted)).append("'");
  if (!command.empty()) message.append(" for ").append(command);
  return Usage{std::move(message)};
}

// An option argument taken apart: the name as written and the value written with it, if any.
struct Written {
  std::string_view name;
  std::optional<std::string_view> value;
};

// The table entry the argument names, with the value written with it; none when it names no
// entry. A switch takes no value: "--print=x" names no entry.
std::optional<std::pair<std::size_t, Written>> find(std::span<const Option> table,
                                                    std::string_view arg) {
  for (std::size_t i = 0; i < table.size(); ++i) {
    const Option& option = table[i];
    if (arg == option.name || (!option.short_name.empty() && arg == option.short_name)) {
      return std::pair{i, Written{arg, std::nullopt}};
    }
    if (option.takes == Takes::nothing) continue;
    if (arg.starts_with(option.name) && arg.size() > option.name.size() &&
        arg[option.name.size()] == '=') {
      return std::pair{i, Written{option.name, arg.substr(option.name.size() + 1)}};
    }
    if (!option.short_name.empty() && arg.starts_with(option.short_name)) {
      return std::pair{i, Written{option.short_name, arg.substr(option.short_name.size())}};
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<Parsed, Usage> parse(std::span<const Option> table, std::span<char* const> args,
                                  std::string_view command, bool operands) {
  Parsed parsed;
  std::vector<bool> seen(table.size(), false);
  bool values_only = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (values_only || arg.size() < 2 || arg[0] != '-' || looks_like_value(arg)) {
      if (!operands) return unknown("argument", arg, command);
      parsed.operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      values_only = true;
      continue;
    }
    const auto found = find(table, arg);
    if (!found) return unknown("option", arg, command);
    const auto& [index, written] = *found;
    const Option& option = table[index];
    std::string value;
    if (option.takes != Takes::nothing) {
      if (option.takes == Takes::value && seen[index]) {
        return Usage{"option '" + std::string(written.name) + "' given twice"};
      }
      if (written.value) {
        value = *written.value;
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        return Usage{"option '" + std::string(written.name) + "' needs a value"};
      }
    }
    seen[index] = true;
    parsed.given.push_back({index, std::move(value)});
  }
  return parsed;
}

std::string with_help(std::string_view message, std::string_view command) {
  std::string text(message);
  text.append(" (try erlang-lines ");
  if (!command.empty()) text.append(command).append(" ");
  text.append("--help)");
  return text;
}

std::variant<unsigned, Usage> jobs(std::string_view text, unsigned most) {
  unsigned n = 0;
  bool ok = !text.empty();
  for (const char c : text) {
    ok = ok && c >= '0' && c <= '9' && n <= most;
    if (ok) n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!ok || n < 1 || n > most) {
    return Usage{"-j '" + std::string(text.substr(0, kMostQuoted)) +
                 "' must be a whole number from 1 to " + std::to_string(most)};
  }
  return n;
}

}  // namespace options
