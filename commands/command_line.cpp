// The subcommands' arguments: options, values, an input file, and the output format; the rows
// are written as they are computed, and the exit code says whether every row was answered.
#include "commands/command_line.h"

#include <algorithm>
#include <optional>
#include <variant>
#include <vector>

#include "commands/summary.h"
#include "platform/platform.h"
#include "textio/textio.h"

namespace commands {

namespace {

constexpr std::size_t kMostInputBytes = std::size_t{64} << 20;
constexpr std::size_t kMostInputRows = 1'000'000;

enum class Format { text, csv, json, table };

struct Options {
  Question question = Question::lines;
  std::string name;                 // the subcommand
  std::vector<std::string> firsts;  // --loss or --lines
  std::vector<std::string> values;  // the arguments that are not options
  std::optional<std::string> input;
  std::optional<std::string> format;
  std::optional<std::string> surname;
  std::optional<std::string> jobs;
  bool print = false;
  bool help = false;
};

// A usage error: its message, without the program's name.
struct Usage {
  std::string message;
};

void say_error(std::string_view message) {
  std::string line = "erlang-lines: ";
  line.append(message);
  line += '\n';
  // Messages are short; a longer one is cut to what one direct write takes.
  const std::size_t count = std::min<std::size_t>(line.size(), 0xFFFF);
  platform::DIRECTERROR(reinterpret_cast<const std::uint8_t*>(line.data()),
                        static_cast<std::uint16_t>(count));
}

std::string try_help(const Options& o) {
  return " (try erlang-lines " + o.name + " --help)";
}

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

std::optional<Usage> parse(std::span<char* const> args, Options& o) {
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

// The values of the command line as one calculation's arguments: the first kind from its
// option, or else the first value.
Arguments arguments_of(const Options& o) {
  Arguments args;
  args.question = o.question;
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
    std::variant<Plan, Refusal> row = plan_calculation({o.question, {fields[0]}, {fields[1]}});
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
    if (*o.format == "text") {
      format = Format::text;
    } else if (*o.format == "csv") {
      format = Format::csv;
    } else if (*o.format == "json") {
      format = Format::json;
    } else if (*o.format == "table") {
      format = Format::table;
    } else {
      return Usage{"--format '" + o.format->substr(0, 200) + "' is not text, csv, json or table"};
    }
  } else if (o.print) {
    format = Format::table;
  }
  if (format == Format::table && o.question != Question::lines) {
    return Usage{"--format table is for 'lines' only"};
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

// Where the rows go: the standard output, or the printer.
class Output {
 public:
  explicit Output(bool printer) : printer_(printer) {}

  // Writes bytes; false once the output has failed.
  bool write(std::string_view bytes, bool cp866 = false) {
    if (failed_) return false;
    const platform::OutputStatus status = platform::write_output(bytes, cp866);
    if (status.result == platform::OutputResult::broken_pipe) platform::end_by_broken_pipe();
    if (status.result == platform::OutputResult::failed) {
      failed_ = true;
      reason_ = status.reason;
    }
    return !failed_;
  }

  // The printer's statements have all gone out while its code stays 0.
  bool printed() {
    if (INOUTRES != 0 && !failed_) {
      failed_ = true;
      reason_ = "the printer failed (code " + std::to_string(INOUTRES) + ")";
    }
    return !failed_;
  }

  bool failed() const { return failed_; }
  const std::string& reason() const { return reason_; }
  bool printer() const { return printer_; }

 private:
  bool printer_;
  bool failed_ = false;
  std::string reason_;
};

// Names a row left out of the printed table on the standard error.
void say_left_out(const Table& block, std::size_t row) {
  const auto& cells = block.rows[row];
  const auto text = [&](const char* column) {
    const Cell& cell = cells[block.column(column)];
    return cell ? *cell : std::string();
  };
  say_error("loss " + text("loss") + ", load " + text("load") +
            " left out of the table: " + text("reason"));
}

int write_rows(const Options& o, const Plan& plan, Format format, unsigned threads) {
  Output out(o.print);
  const Table columns{plan.columns(), {}};
  const std::string surname = summary_surname(o.surname.value_or(""));
  if (out.printer()) {
    OPENPRINTER();
    if (LST.mode != FMOUTPUT) {
      say_error("the printer is not ready (code " + std::to_string(INOUTRES) + ")");
      return kOutputFailed;
    }
  }
  switch (format) {
    case Format::text:
      out.write(text_header(columns));
      break;
    case Format::csv:
      out.write(csv_header(columns));
      break;
    case Format::json:
      break;
    case Format::table:
      if (out.printer()) {
        write_summary_head_to(LST, surname);
        out.printed();
      } else {
        out.write(summary_head_bytes(surname), true);
      }
      break;
  }
  bool all_answered = true;
  stream_rows(plan, threads, [&](Table&& block) {
    for (std::size_t row = 0; row < block.rows.size(); ++row) {
      if (block.answered(row)) continue;
      all_answered = false;
      if (format == Format::table) say_left_out(block, row);
    }
    switch (format) {
      case Format::text:
        return out.write(text_rows(block));
      case Format::csv:
        return out.write(csv_rows(block));
      case Format::json: {
        std::string lines;
        for (std::size_t row = 0; row < block.rows.size(); ++row) {
          lines += json_row(block, row);
          lines += '\n';
        }
        return out.write(lines);
      }
      case Format::table:
        break;
    }
    if (!out.printer()) return out.write(summary_rows_bytes(block), true);
    write_summary_rows_to(LST, block);
    return out.printed();
  });
  if (out.printer() && !out.failed()) {
    const std::uint16_t finished = platform::FINISHPRINTER();
    if (finished != 0 && INOUTRES == 0) INOUTRES = finished;
    out.printed();
  }
  if (out.failed()) {
    say_error((out.printer() ? "cannot print: " : "cannot write the output: ") + out.reason());
    return kOutputFailed;
  }
  return all_answered ? kAllAnswered : kSomeUnanswered;
}

}  // namespace

bool is_subcommand(std::string_view name) {
  return name == "lines" || name == "loss" || name == "load";
}

int run_subcommand(std::span<char* const> args) {
  Options o;
  if (const std::optional<Usage> usage = parse(args, o)) {
    say_error(usage->message + try_help(o));
    return kUsageError;
  }
  if (o.help) {
    Output out(false);
    if (out.write(subcommand_help(o.question))) return kAllAnswered;
    say_error("cannot write the output: " + out.reason());
    return kOutputFailed;
  }
  const std::variant<Format, Usage> format = format_of(o);
  if (const auto* usage = std::get_if<Usage>(&format)) {
    say_error(usage->message);
    return kUsageError;
  }
  const std::variant<unsigned, Usage> threads = threads_of(o);
  if (const auto* usage = std::get_if<Usage>(&threads)) {
    say_error(usage->message);
    return kUsageError;
  }
  const std::variant<Plan, Usage> plan = plan_of(o);
  if (const auto* usage = std::get_if<Usage>(&plan)) {
    say_error(usage->message);
    return kUsageError;
  }
  return write_rows(o, std::get<Plan>(plan), std::get<Format>(format), std::get<unsigned>(threads));
}

}  // namespace commands
