// The subcommand table: its options, the table computed whole and written in the format asked
// for, to the standard output or the dialogue's printer.
#include <charconv>
#include <optional>
#include <variant>

#include "commands/command_line.h"
#include "commands/model.h"
#include "commands/table.h"
#include "commands/writers.h"
#include "options/options.h"
#include "platform/platform.h"
#include "textio/textio.h"

namespace commands {

namespace {

using options::Usage;

constexpr std::string_view kName = "table";
constexpr std::size_t kDefaultWidth = 80;
constexpr std::size_t kMostWidth = 10000;
// A page holds the title, a blank line, the heads and one row at least.
constexpr std::size_t kLeastPageLength = 4;
constexpr std::size_t kMostPageLength = 10000;

// Holds the command line as read, with numbers and format still text. An empty optional means the
// option was absent, which form_of needs to know: it falls back to defaults for absent options and
// refuses --width or --page-length beside csv or json.
struct TableOptions {
  TableArguments table;
  // Both --lines and --load append to table.rows, so these two flags are what tells lines from
  // loads afterwards.
  bool rows_by_lines = false;
  bool rows_by_load = false;
  std::vector<std::string> operands;
  std::optional<std::string> format, jobs, width, page_length;
  bool print = false;
  bool help = false;
};

// Pairs what the parser must know of an option with the action that stores its value. The actions
// capture nothing, so they convert to plain function pointers and the table can be constexpr.
struct OwnOption {
  options::Option option;
  void (*take)(TableOptions&, std::string&&);
};
// An entry's position here is also its number in the parser's table, and parse uses that number to
// find the action again.
constexpr OwnOption kOwnOptions[] = {
    {{"--help", options::Takes::nothing, "-h"},
     [](TableOptions& o, std::string&&) { o.help = true; }},
    {{"--print", options::Takes::nothing}, [](TableOptions& o, std::string&&) { o.print = true; }},
    {{"--format"}, [](TableOptions& o, std::string&& v) { o.format = std::move(v); }},
    {{"--jobs", options::Takes::value, "-j"},
     [](TableOptions& o, std::string&& v) { o.jobs = std::move(v); }},
    {{"--width"}, [](TableOptions& o, std::string&& v) { o.width = std::move(v); }},
    {{"--page-length"}, [](TableOptions& o, std::string&& v) { o.page_length = std::move(v); }},
    {{"--lines", options::Takes::values},
     [](TableOptions& o, std::string&& v) {
       o.rows_by_lines = true;
       o.table.rows.push_back(std::move(v));
     }},
    {{"--load", options::Takes::values},
     [](TableOptions& o, std::string&& v) {
       o.rows_by_load = true;
       o.table.rows.push_back(std::move(v));
     }},
    {{"--loss", options::Takes::values},
     [](TableOptions& o, std::string&& v) { o.table.losses.push_back(std::move(v)); }},
    {{"--unit"}, [](TableOptions& o, std::string&& v) { o.table.traffic.unit = std::move(v); }},
    {{"--holding"},
     [](TableOptions& o, std::string&& v) { o.table.traffic.holding = std::move(v); }},
    {{"--busy-hour-share"},
     [](TableOptions& o, std::string&& v) { o.table.traffic.busy_hour_share = std::move(v); }},
};

std::variant<TableOptions, Usage> parse(std::span<char* const> args) {
  std::vector<options::Option> table;
  for (const OwnOption& own : kOwnOptions) table.push_back(own.option);
  // Filled in step with the model part of the parser's table: a push to one without the other
  // would make later option numbers point at the wrong model option.
  std::vector<const ModelOption*> model_options;
  for (const ModelDescriptor* model : model_table()) {
    for (const ModelOption& option : model->options) {
      const bool value = option.form == OptionForm::value;
      table.push_back({option.flag, value ? options::Takes::value : options::Takes::nothing});
      model_options.push_back(&option);
    }
  }
  std::variant<options::Parsed, Usage> parsed = options::parse(table, args, kName, true);
  if (auto* usage = std::get_if<Usage>(&parsed)) {
    return Usage{options::with_help(usage->message, kName)};
  }
  TableOptions o;
  auto& [given, operands] = std::get<options::Parsed>(parsed);
  for (options::Given& option : given) {
    // Numbers below the size of kOwnOptions are this command's own options, the rest are the
    // models'. With the twelve own entries, number 12 is model_options[0] and number 13 is
    // model_options[1].
    if (option.option < std::size(kOwnOptions)) {
      kOwnOptions[option.option].take(o, std::move(option.value));
    } else if (const ModelOption& model = *model_options[option.option - std::size(kOwnOptions)];
               model.form == OptionForm::value) {
      o.table.model.values.emplace(model.name, std::move(option.value));
    } else {
      o.table.model.switches.emplace(model.name);
    }
  }
  o.operands = std::move(operands);
  return o;
}

// A whole number from least to most, or none.
std::optional<std::size_t> whole_number(std::string_view text, std::size_t least,
                                        std::size_t most) {
  std::size_t n = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), n);
  // from_chars stops at the first character that is not a digit, so the end check refuses "80x".
  // Empty text, a sign, a leading space and a number too large for size_t come back as errors.
  if (error != std::errc{} || end != text.data() + text.size() || n < least || n > most) {
    return std::nullopt;
  }
  return n;
}

std::string number_problem(std::string_view option, const std::string& text, std::size_t least,
                           std::size_t most) {
  // The quoted text is cut to 200 bytes, so a huge argument cannot swamp the message.
  return std::string(option) + " '" + text.substr(0, 200) + "' is not a whole number from " +
         std::to_string(least) + " to " + std::to_string(most);
}

// What to write: the format, and for the text form its width and page length.
struct Form {
  Format format = Format::text;
  TextLayout layout;
  unsigned threads = 1;
};

std::variant<Form, Usage> form_of(const TableOptions& o) {
  Form form;
  if (o.format) {
    const std::optional<Format> named = format_named(*o.format);
    // The format named table is known to format_named but is refused here along with unknown
    // names.
    if (!named || *named == Format::table) {
      return Usage{"--format '" + o.format->substr(0, 200) + "' is not text, csv or json"};
    }
    form.format = *named;
  }
  // Options that csv and json would have no use for are refused rather than ignored. One is named,
  // in the order print, width, page length: --format csv --width 60 --page-length 50 complains of
  // --width.
  if (form.format != Format::text && (o.print || o.width || o.page_length)) {
    const char* option = o.print ? "--print" : o.width ? "--width" : "--page-length";
    return Usage{std::string(option) + " goes with the text form only"};
  }
  // The width of the output's terminal says nothing about the printer, so --print takes the same
  // path as an unknown width (0) and gets the default 80. An explicit --width overrides either.
  const unsigned columns = o.print ? 0 : platform::output_columns();
  form.layout.width = columns != 0 ? columns : kDefaultWidth;
  if (o.width) {
    const std::optional<std::size_t> width = whole_number(*o.width, 1, kMostWidth);
    if (!width) return Usage{number_problem("--width", *o.width, 1, kMostWidth)};
    form.layout.width = *width;
  }
  // Without the option page_length stays 0, which the layout takes as no pages; the lower limit of
  // 4 keeps a user from asking for that 0 by number.
  if (o.page_length) {
    const std::optional<std::size_t> length =
        whole_number(*o.page_length, kLeastPageLength, kMostPageLength);
    if (!length) {
      return Usage{
          number_problem("--page-length", *o.page_length, kLeastPageLength, kMostPageLength) +
          " (a page holds the title, a blank line, the heads and a row)"};
    }
    form.layout.page_length = *length;
  }
  form.threads = std::min(platform::usable_cpus(), kMostThreads);
  if (o.jobs) {
    std::variant<unsigned, Usage> n = options::jobs(*o.jobs, kMostThreads);
    if (auto* usage = std::get_if<Usage>(&n)) return std::move(*usage);
    // A request above the usable processors is lowered without an error: --jobs 64 on 8 of them
    // runs 8 threads.
    form.threads = std::min(std::get<unsigned>(n), platform::usable_cpus());
  }
  return form;
}

std::variant<TablePlan, Usage> plan_of(TableOptions& o) {
  if (!o.operands.empty()) {
    return Usage{
        options::with_help("a table takes its values by --lines or --load and --loss, not '" +
                               o.operands.front().substr(0, 200) + "'",
                           kName)};
  }
  // Equal flags mean both options were given or neither; either flag then tells which, and so
  // picks the message.
  if (o.rows_by_lines == o.rows_by_load) {
    return Usage{options::with_help(o.rows_by_lines ? "--lines and --load make two tables, not one"
                                                    : "no --lines or --load given",
                                    kName)};
  }
  // The cells answer the opposite of what the rows give: rows of lines hold loads, rows of loads
  // hold lines. This must be set before plan_table, which places rows and losses by it.
  o.table.cells = o.rows_by_lines ? Question::load : Question::lines;
  std::variant<TablePlan, Refusal> plan = plan_table(o.table);
  if (auto* refusal = std::get_if<Refusal>(&plan)) return Usage{refusal->message};
  return std::move(std::get<TablePlan>(plan));
}

void say_error(std::string_view message) {
  const std::string line = "erlang-lines: " + std::string(message) + "\n";
  // The length passed on is 16 bits, so it is capped before the cast; a line of 70000 bytes would
  // otherwise wrap to 4464.
  platform::direct_error(reinterpret_cast<const std::uint8_t*>(line.data()),
                         static_cast<std::uint16_t>(std::min<std::size_t>(line.size(), 0xFFFF)));
}

// The text form to the dialogue's printer, line by line as the dialogue prints.
int print(std::string_view text, bool all_answered) {
  textio::OPENPRINTER();
  // Success is judged by the stream's mode; the code in INOUTRES then supplies the reason for the
  // message.
  if (textio::LST.mode != textio::kFmOutput) {
    say_error("the printer is not ready: " + platform::printer_failure(textio::INOUTRES));
    return kOutputFailed;
  }
  // Stops at the first failed write, since INOUTRES keeps its code. For "a\nb\n" two lines are
  // printed: removing the second line feed leaves the text empty, so no blank third line follows.
  // A last line without a line feed is printed whole.
  while (!text.empty() && textio::INOUTRES == 0) {
    const std::size_t end = text.find('\n');
    textio::WRITESTRING(textio::LST, text.substr(0, end), 0);
    textio::ENDLINE(textio::LST);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  // Runs even when the loop stopped early. Its own failure is recorded just when nothing failed
  // before, so the message names the first cause.
  const std::uint16_t finished = textio::finish_printout();
  if (finished != 0 && textio::INOUTRES == 0) textio::set_inoutres(finished);
  if (textio::INOUTRES != 0) {
    say_error("cannot print: " + platform::printer_failure(textio::INOUTRES));
    return kOutputFailed;
  }
  return all_answered ? kAllAnswered : kSomeUnanswered;
}

}  // namespace

// args starts with the subcommand's own name, which is skipped, so it must not be empty. Options,
// form and plan are all checked before the computation, so a usage error costs no searching.
int run_table(std::span<char* const> args) {
  std::variant<TableOptions, Usage> parsed = parse(args.subspan(1));
  if (const auto* usage = std::get_if<Usage>(&parsed)) {
    say_error(usage->message);
    return kUsageError;
  }
  TableOptions& o = std::get<TableOptions>(parsed);
  // Answered before the values are checked, so --help works beside a bad --width or without
  // --lines.
  if (o.help) return write_answer(table_help());
  const std::variant<Form, Usage> form = form_of(o);
  if (const auto* usage = std::get_if<Usage>(&form)) {
    say_error(usage->message);
    return kUsageError;
  }
  const std::variant<TablePlan, Usage> plan = plan_of(o);
  if (const auto* usage = std::get_if<Usage>(&plan)) {
    say_error(usage->message);
    return kUsageError;
  }
  const Form& f = std::get<Form>(form);
  // No budget is passed, so the computation is not cut short and the table is complete when it is
  // written.
  const CapacityTable table = compute_table(std::get<TablePlan>(plan), f.threads);
  std::string bytes;
  if (f.format == Format::text) {
    bytes = table_text(table, f.layout);
    if (o.print) return print(bytes, table.all_answered());
  } else {
    const auto writer = f.format == Format::csv ? csv_writer() : json_lines_writer();
    bytes = write_table(*writer, table_rows(table));
  }
  const int written = write_answer(bytes);
  // A failed write takes precedence over unanswered cells in the exit status.
  if (written != kAllAnswered) return written;
  return table.all_answered() ? kAllAnswered : kSomeUnanswered;
}

}  // namespace commands
