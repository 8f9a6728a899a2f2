// The subcommands' options: each option by its name, a value by the value rules, an input file
// line by line.
#include "commands/options.h"

#include <algorithm>

#include "commands/model.h"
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

// The fields of a line: what blanks separate, up to a # that starts a comment.
std::vector<std::string_view> fields_of(std::string_view line) {
  line = line.substr(0, line.find('#'));
  std::vector<std::string_view> fields;
  for (std::size_t i = 0; i < line.size();) {
    while (i < line.size() && static_cast<unsigned char>(line[i]) <= ' ') ++i;
    std::size_t j = i;
    while (j < line.size() && static_cast<unsigned char>(line[j]) > ' ') ++j;
    if (j > i) fields.push_back(line.substr(i, j - i));
    i = j;
  }
  return fields;
}

// The rows of an input file as its lines come, each line one row.
class FileRows {
 public:
  FileRows(const Options& o, std::string name) : o_(o), name_(std::move(name)) {}

  // Takes a piece of the file; false once a line has been refused. A line that goes on into the
  // next piece is kept up to its comment.
  bool take(std::string_view piece) {
    for (;;) {
      const std::size_t end = piece.find('\n');
      const std::string_view part = piece.substr(0, end);
      if (end != std::string_view::npos && pending_.empty() && !in_comment_) {
        if (!line(part)) return false;
      } else {
        if (!in_comment_) {
          const std::size_t hash = part.find('#');
          pending_.append(part.substr(0, hash));
          in_comment_ = hash != std::string_view::npos;
        }
        if (end != std::string_view::npos) {
          if (!line(pending_)) return false;
          pending_.clear();
          in_comment_ = false;
        }
      }
      if (end == std::string_view::npos) return true;
      piece.remove_prefix(end + 1);
    }
  }

  // The plan once the file has ended, or why there is none.
  std::variant<Plan, Usage> finish() {
    if (!refused_ && !pending_.empty()) line(pending_);
    if (refused_) return std::move(*refused_);
    if (!plan_) return Usage{name_ + ": no rows"};
    return std::move(*plan_);
  }

 private:
  // One line: two values separated by blanks, # to the line's end a comment, an empty line
  // skipped.
  bool line(std::string_view text) {
    ++line_number_;
    const std::vector<std::string_view> fields = fields_of(text);
    if (fields.empty()) return true;
    const std::string where = name_ + ":" + std::to_string(line_number_) + ": ";
    if (fields.size() != 2) {
      return refuse(where + "a line takes two values, " +
                    (o_.question == Question::lines  ? "LOSS and LOAD"
                     : o_.question == Question::loss ? "LINES and LOAD"
                                                     : "LINES and LOSS"));
    }
    for (const std::string_view field : fields) {
      if (field.find(':') != std::string_view::npos) {
        return refuse(where + "a range is taken on the command line only, not in a file");
      }
    }
    if (++rows_ > kMostInputRows) return refuse(name_ + ": more than 1000000 rows");
    std::variant<Plan, Refusal> row = plan_calculation(
        {o_.question, {std::string(fields[0])}, {std::string(fields[1])}, o_.model});
    if (auto* refusal = std::get_if<Refusal>(&row)) return refuse(where + refusal->message);
    if (plan_) {
      plan_->append(std::get<Plan>(row));
    } else {
      plan_.emplace(std::move(std::get<Plan>(row)));
    }
    return true;
  }

  bool refuse(std::string message) {
    refused_ = Usage{std::move(message)};
    return false;
  }

  const Options& o_;
  const std::string name_;
  std::string pending_;      // a line not yet ended, without its comment
  bool in_comment_ = false;  // the line not yet ended has reached its comment
  std::size_t line_number_ = 0;
  std::size_t rows_ = 0;
  std::optional<Plan> plan_;
  std::optional<Usage> refused_;
};

std::variant<Plan, Usage> plan_from_file(const Options& o) {
  const std::string& file = *o.input;
  const std::string name = file == "-" ? "standard input" : file;
  FileRows rows(o, name);
  const std::string reason = platform::read_file(
      file, kMostInputBytes, [&](std::string_view piece) { return rows.take(piece); });
  if (!reason.empty()) return Usage{"cannot read " + name + ": " + reason};
  return rows.finish();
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
    if (const ModelOption* option = model_option_flagged(arg);
        option != nullptr && option->form == OptionForm::on_off) {
      o.model.switches.emplace(option->name);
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
                                                                            : nullptr;
    const ModelOption* model_value = model_option_flagged(name);
    if (model_value != nullptr && model_value->form != OptionForm::value) model_value = nullptr;
    std::string value;
    if (name == first_option) {
      if (auto usage = take_value(args, i, name, inline_value, value)) return usage;
      o.firsts.push_back(std::move(value));
    } else if (single != nullptr) {
      if (single->has_value()) return Usage{"option '" + std::string(name) + "' given twice"};
      if (auto usage = take_value(args, i, name, inline_value, value)) return usage;
      *single = std::move(value);
    } else if (model_value != nullptr) {
      if (o.model.values.contains(model_value->name)) {
        return Usage{"option '" + std::string(name) + "' given twice"};
      }
      if (auto usage = take_value(args, i, name, inline_value, value)) return usage;
      o.model.values.emplace(model_value->name, std::move(value));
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
  if (const ModelDescriptor& model = chosen_model(o.model);
      format == Format::table && &model != &plain_model()) {
    return Usage{"--format table is plain Erlang B's; " + std::string(model.options.front().flag) +
                 " goes with text, csv or json"};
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
  // Threads beyond the CPUs the process may use only take turns, and wake each other in vain.
  return std::min(n, platform::usable_cpus());
}

}  // namespace commands
