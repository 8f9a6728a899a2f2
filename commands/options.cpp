// The subcommands' options: each option by its name, a value by the value rules, an input file
// line by line.
#include "commands/options.h"

#include <algorithm>

#include "platform/platform.h"

namespace commands {

namespace {

constexpr std::size_t kMostInputBytes = std::size_t{64} << 20;
constexpr std::size_t kMostInputRows = 1'000'000;

// Values such as -1 and -.5 are values, for the value rules to answer.
bool looks_like_value(std::string_view arg) {
  return arg.size() >= 2 && arg[0] == '-' && ((arg[1] >= '0' && arg[1] <= '9') || arg[1] == '.');
}

// Takes the value of an option written as "--name=value" or as "--name value".
std::optional<Usage> take_value(std::span<char* const> args, std::size_t& i, std::string_view name,
                                std::optional<std::string_view> inline_value, std::string& into) {
  if (inline_value) {
    into = std::string(*inline_value);
    return std::nullopt;
  }
  if (i + 1 >= args.size()) return Usage{"option '" + std::string(name) + "' needs a value"};
  into = args[++i];
  return std::nullopt;
}

// The values of the command line as one calculation's arguments: the first kind from its
// option, or else the first value.
Arguments arguments_of(const Options& o) {
  Arguments args;
  args.question = o.question;
  args.model = o.model;
  args.first = o.firsts;
  std::size_t from = 0;
  if (args.first.empty() && !o.values.empty()) {
    args.first.push_back(o.values[0]);
    from = 1;
  }
  args.second.assign(o.values.begin() + static_cast<std::ptrdiff_t>(from), o.values.end());
  return args;
}

// The lines of an input file, each one row: two values separated by blanks, # to the line's end
// a comment, empty lines skipped.
std::variant<Plan, Usage> plan_from_file(const Options& o) {
  const std::string& file = *o.input;
  const std::string name = file == "-" ? "standard input" : file;
  std::string bytes;
  if (const std::string reason = platform::read_file(file, kMostInputBytes, bytes);
      !reason.empty()) {
    return Usage{"cannot read " + name + ": " + reason};
  }
  std::optional<Plan> plan;
  std::size_t line_number = 0;
  std::size_t rows = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = std::min(bytes.find('\n', at), bytes.size());
    std::string_view line(bytes.data() + at, end - at);
    at = end + 1;
    ++line_number;
    line = line.substr(0, line.find('#'));
    std::vector<std::string> fields;
    for (std::size_t i = 0; i < line.size();) {
      while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
      std::size_t j = i;
      while (j < line.size() && static_cast<unsigned char>(line[j]) > ' ') ++j;
      if (j > i) fields.emplace_back(line.substr(i, j - i));
      i = j;
    }
    if (fields.empty()) continue;
    const std::string where = name + ":" + std::to_string(line_number) + ": ";
    if (fields.size() != 2) {
      return Usage{where + "a line takes two values, " +
                   (o.question == Question::lines  ? "LOSS and LOAD"
                    : o.question == Question::loss ? "LINES and LOAD"
                                                   : "LINES and LOSS")};
    }
    for (const std::string& field : fields) {
      if (field.find(':') != std::string::npos) {
        return Usage{where + "a range is taken on the command line only, not in a file"};
      }
    }
    if (++rows > kMostInputRows) return Usage{name + ": more than 1000000 rows"};
    std::variant<Plan, Refusal> row =
        plan_calculation({o.question, {fields[0]}, {fields[1]}, o.model});
    if (auto* refusal = std::get_if<Refusal>(&row)) return Usage{where + refusal->message};
    if (plan) {
      plan->append(std::get<Plan>(row));
    } else {
      plan.emplace(std::move(std::get<Plan>(row)));
    }
  }
  if (!plan) return Usage{name + ": no rows"};
  return std::move(*plan);
}

}  // namespace

std::string try_help(const Options& o) {
  return " (try erlang-lines " + o.name + " --help)";
}

std::optional<Usage> parse_options(std::span<char* const> args, Options& o) {
  o.name = args[0];
  o.question = o.name == "lines"  ? Question::lines
               : o.name == "loss" ? Question::loss
                                  : Question::load;
  const std::string_view first_option = o.question == Question::lines ? "--loss" : "--lines";
  bool values_only = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (values_only || arg.size() < 2 || arg[0] != '-' || looks_like_value(arg)) {
      o.values.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      values_only = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      o.help = true;
      continue;
    }
    if (arg == "--print") {
      o.print = true;
      continue;
    }
    if (arg == "--per-idle-source" || arg == "--time-congestion") {
      (arg == "--per-idle-source" ? o.model.per_idle_source : o.model.time_congestion) = true;
      continue;
    }
    std::string_view name = arg;
    std::optional<std::string_view> inline_value;
    if (arg.starts_with("--")) {
      if (const std::size_t equals = arg.find('='); equals != std::string_view::npos) {
        name = arg.substr(0, equals);
        inline_value = arg.substr(equals + 1);
      }
    } else if (arg.starts_with("-j") && arg.size() > 2) {
      name = "-j";
      inline_value = arg.substr(2);
    }
    std::optional<std::string>* single = name == "--input"                  ? &o.input
                                         : name == "--format"               ? &o.format
                                         : name == "--surname"              ? &o.surname
                                         : name == "-j" || name == "--jobs" ? &o.jobs
                                         : name == "--recall"               ? &o.model.recall
                                         : name == "--sources"              ? &o.model.sources
                                                                            : nullptr;
    std::string value;
    if (name == first_option) {
      if (auto usage = take_value(args, i, name, inline_value, value)) return usage;
      o.firsts.push_back(std::move(value));
    } else if (single != nullptr) {
      if (single->has_value()) return Usage{"option '" + std::string(name) + "' given twice"};
      if (auto usage = take_value(args, i, name, inline_value, value)) return usage;
      *single = std::move(value);
    } else {
      return Usage{"unknown option '" + std::string(arg.substr(0, 200)) + "' for " + o.name};
    }
  }
  return std::nullopt;
}

std::variant<Plan, Usage> plan_of(const Options& o) {
  if (o.input) {
    if (!o.firsts.empty() || !o.values.empty()) {
      return Usage{"--input takes the place of the values on the command line" + try_help(o)};
    }
    return plan_from_file(o);
  }
  std::variant<Plan, Refusal> plan = plan_calculation(arguments_of(o));
  if (auto* refusal = std::get_if<Refusal>(&plan)) {
    const bool missing = refusal->value.empty() && refusal->message.starts_with("no ");
    return Usage{refusal->message + (missing ? try_help(o) : "")};
  }
  return std::move(std::get<Plan>(plan));
}

std::variant<Format, Usage> format_of(const Options& o) {
  Format format = Format::text;
  if (o.format) {
    const std::optional<Format> named = format_named(*o.format);
    if (!named) {
      return Usage{"--format '" + o.format->substr(0, 200) + "' is not text, csv, json or table"};
    }
    format = *named;
  } else if (o.print) {
    format = Format::table;
  }
  if (format == Format::table && o.question != Question::lines) {
    return Usage{"--format table is for 'lines' only"};
  }
  // The dialogue's table has no room to say which model gave its counts.
  if (format == Format::table && (o.model.recall || o.model.sources)) {
    return Usage{std::string("--format table is plain Erlang B's; ") +
                 (o.model.recall ? "--recall" : "--sources") + " goes with text, csv or json"};
  }
  if (format != Format::table && (o.print || o.surname)) {
    return Usage{std::string(o.print ? "--print" : "--surname") + " goes with --format table only"};
  }
  return format;
}

std::variant<unsigned, Usage> threads_of(const Options& o) {
  if (!o.jobs) return std::min(platform::usable_cpus(), kMostThreads);
  unsigned n = 0;
  bool ok = !o.jobs->empty() && o.jobs->size() <= 4;
  for (const char c : *o.jobs) {
    ok = ok && c >= '0' && c <= '9';
    if (ok) n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (!ok || n < 1 || n > kMostThreads) {
    return Usage{"-j '" + o.jobs->substr(0, 200) + "' must be a whole number from 1 to 1024"};
  }
  return n;
}

}  // namespace commands
