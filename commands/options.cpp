// The subcommands' options: their table for the one option parser, the models' options read
// from the models' table; a value by the value rules; an input file by the groups reader.
#include "commands/options.h"

#include <algorithm>

#include "commands/groups.h"
#include "commands/model.h"
#include "platform/platform.h"

namespace commands {

namespace {

// This is 64 MiB, or 67,108,864 bytes; platform::read_file is given it as the limit for the input.
constexpr std::size_t kMostInputBytes = std::size_t{64} << 20;
constexpr std::size_t kMostInputRows = 1'000'000;

// The subcommands' own options, each with where its value goes.
struct OwnOption {
  // The position of an entry in kOwnOptions is also its number in the parser's table, which is how
  // parse_options finds the function to call.
  options::Option option;
  // A plain function pointer is enough because the lambdas capture nothing. Options that take no
  // value ignore the string.
  void (*take)(SubcommandOptions&, std::string&&);
};
// Values are stored here as raw text and are read later, by format_of, threads_of or the planning,
// so a bad value is not noticed at this point.
constexpr OwnOption kOwnOptions[] = {
    {{"--help", options::Takes::nothing, "-h"},
     [](SubcommandOptions& o, std::string&&) { o.help = true; }},
    {{"--print", options::Takes::nothing},
     [](SubcommandOptions& o, std::string&&) { o.print = true; }},
    {{"--input"}, [](SubcommandOptions& o, std::string&& v) { o.input = std::move(v); }},
    {{"--format"}, [](SubcommandOptions& o, std::string&& v) { o.format = std::move(v); }},
    {{"--surname"}, [](SubcommandOptions& o, std::string&& v) { o.surname = std::move(v); }},
    {{"--jobs", options::Takes::value, "-j"},
     [](SubcommandOptions& o, std::string&& v) { o.jobs = std::move(v); }},
    {{"--holding"},
     [](SubcommandOptions& o, std::string&& v) { o.traffic.holding = std::move(v); }},
    {{"--busy-hour-share"},
     [](SubcommandOptions& o, std::string&& v) { o.traffic.busy_hour_share = std::move(v); }},
    {{"--unit"}, [](SubcommandOptions& o, std::string&& v) { o.traffic.unit = std::move(v); }},
    {{"--carried", options::Takes::nothing},
     [](SubcommandOptions& o, std::string&&) { o.carried = true; }},
};

// The values of the command line as one calculation's arguments: the first kind from its
// option, or else the first value.
Arguments arguments_of(const SubcommandOptions& o) {
  // With --loss 0.01 and the values 5 and 6, the first kind is 0.01 and both values are of the
  // second. Without the option, the values 0.01, 5 and 6 split into 0.01 and then 5 and 6.
  Arguments args;
  args.question = o.question;
  args.model = o.model;
  args.traffic = o.traffic;
  args.carried = o.carried;
  args.first = o.firsts;
  std::size_t from = 0;
  if (args.first.empty() && !o.values.empty()) {
    args.first.push_back(o.values[0]);
    from = 1;
  }
  // All the values belong to the second kind when the first came from its option, since from is
  // then still 0. With no values at all the range is empty and the planning gets empty lists.
  args.second.assign(o.values.begin() + static_cast<std::ptrdiff_t>(from), o.values.end());
  return args;
}

// The input must be set, which plan_of tests before calling. A dash is renamed only for messages;
// the reader still receives the dash itself.
std::variant<Plan, Usage> plan_from_file(const SubcommandOptions& o) {
  const std::string& file = *o.input;
  const std::string name = file == "-" ? "standard input" : file;
  GroupsReader rows({.question = o.question,
                     .model = o.model,
                     .traffic = o.traffic,
                     .carried = o.carried,
                     .name = name,
                     .most_rows = kMostInputRows});
  // The pieces go to the groups reader as they arrive, so the file is not gathered into one string
  // here. An empty reason means the read succeeded, and only then may finish() turn the rows into
  // a plan.
  const std::string reason = platform::read_file(
      file, kMostInputBytes, [&](std::string_view piece) { return rows.take(piece); });
  if (!reason.empty()) return Usage{"cannot read " + name + ": " + reason};
  std::variant<Plan, GroupsRefusal> plan = rows.finish();
  if (const auto* refusal = std::get_if<GroupsRefusal>(&plan)) return Usage{refusal->text()};
  return std::move(std::get<Plan>(plan));
}

}  // namespace

// The first argument must be present, as it is the subcommand's name; parsing starts after it.
// Options and operands are only sorted into their places here, and plan_of, format_of and
// threads_of judge them afterwards.
std::variant<SubcommandOptions, Usage> parse_options(std::span<char* const> args) {
  SubcommandOptions o;
  o.name = args[0];
  // Any name other than these three is treated as a load question, so a new subcommand with
  // another question needs its own branch.
  o.question = o.name == "lines"     ? Question::lines
               : o.name == "loss"    ? Question::loss
               : o.name == "offered" ? Question::offered
                                     : Question::load;
  // The table: the subcommands' own options, the first kind of value, every model's options.
  std::vector<options::Option> table;
  // The own options must go in first and in their array order, since the parser reports an option
  // by its index in this table and the loop over the given options relies on that.
  for (const OwnOption& own : kOwnOptions) table.push_back(own.option);
  // The first kind is what the question starts from: losses when lines are asked for, and lines
  // for the other questions.
  table.push_back({o.question == Question::lines ? "--loss" : "--lines", options::Takes::values});
  std::vector<const ModelOption*> model_options;
  for (const ModelDescriptor* model : model_table()) {
    for (const ModelOption& option : model->options) {
      const bool value = option.form == OptionForm::value;
      table.push_back({option.flag, value ? options::Takes::value : options::Takes::nothing});
      // This list grows in step with the table, one entry for each model option, so an index past
      // the first kind leads back to its descriptor's option.
      model_options.push_back(&option);
    }
  }
  std::variant<options::Parsed, Usage> parsed =
      options::parse(table, args.subspan(1), o.name, true);
  if (auto* usage = std::get_if<Usage>(&parsed)) {
    return Usage{options::with_help(usage->message, o.name)};
  }
  auto& [given, operands] = std::get<options::Parsed>(parsed);
  // The ten own options have indexes 0 to 9, the first kind has 10, and the models' options start
  // at 11. Index 13 is therefore model_options[13 - 10 - 1], the third of them.
  const std::size_t first = std::size(kOwnOptions);
  for (options::Given& option : given) {
    if (option.option < first) {
      kOwnOptions[option.option].take(o, std::move(option.value));
    } else if (option.option == first) {
      o.firsts.push_back(std::move(option.value));
    } else if (const ModelOption& model = *model_options[option.option - first - 1];
               model.form == OptionForm::value) {
      // The key is the option's name and not the flag typed, because gives() looks it up by name.
      o.model.values.emplace(model.name, std::move(option.value));
    } else {
      o.model.switches.emplace(model.name);
    }
  }
  o.values = std::move(operands);
  return o;
}

std::variant<Plan, Usage> plan_of(const SubcommandOptions& o) {
  if (o.input) {
    // Values may come from the file or from the command line but not both, so any leftover value
    // is refused before the file is opened.
    if (!o.firsts.empty() || !o.values.empty()) {
      return Usage{
          options::with_help("--input takes the place of the values on the command line", o.name)};
    }
    return plan_from_file(o);
  }
  std::variant<Plan, Refusal> plan = plan_calculation(arguments_of(o));
  if (auto* refusal = std::get_if<Refusal>(&plan)) {
    // A refusal with no value whose message starts with "no " is taken to mean that something was
    // not given, and gets the pointer to the help. Rewording such a message in the planning
    // changes whether the pointer appears.
    const bool missing = refusal->value.empty() && refusal->message.starts_with("no ");
    return Usage{missing ? options::with_help(refusal->message, o.name) : refusal->message};
  }
  return std::move(std::get<Plan>(plan));
}

// An explicit --format wins over --print, which alone means the table. With --format csv and
// --print, the format is csv and the last test then refuses --print.
std::variant<Format, Usage> format_of(const SubcommandOptions& o) {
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
    // --print alone asks for the printed table too; say the option that was given.
    return Usage{o.format ? "--format table is for 'lines' only"
                          : "--print is for 'lines' and 'table' only"};
  }
  // The dialogue's table has no room to say which model gave its counts.
  if (const ModelDescriptor& model = chosen_model(o.model);
      format == Format::table && &model != &plain_model()) {
    // Only plain Erlang B can be chosen without a leading option, so front() is valid for the
    // model here.
    return Usage{"--format table is plain Erlang B's; " + std::string(model.options.front().flag) +
                 " goes with text, csv or json"};
  }
  // Nor for the Erlangs beside a load in another unit, or the carried traffic.
  if (const char* extra = o.traffic.holding           ? "--holding"
                          : o.traffic.busy_hour_share ? "--busy-hour-share"
                          : o.traffic.unit            ? "--unit"
                          : o.carried                 ? "--carried"
                                                      : nullptr;
      format == Format::table && extra != nullptr) {
    // When several of these are given, only the first in the order above is named.
    return Usage{"--format table is in Erlangs only; " + std::string(extra) +
                 " goes with text, csv or json"};
  }
  // Without --format, --print has already made the format a table, so it is refused here only
  // beside another format that was named.
  if (format != Format::table && (o.print || o.surname)) {
    return Usage{std::string(o.print ? "--print" : "--surname") + " goes with --format table only"};
  }
  return format;
}

// With no --jobs, every usable CPU gets a thread, up to kMostThreads. A given number is lowered to
// the usable CPUs, so 16 on a machine with 4 gives 4.
std::variant<unsigned, Usage> threads_of(const SubcommandOptions& o) {
  if (!o.jobs) return std::min(platform::usable_cpus(), kMostThreads);
  std::variant<unsigned, Usage> n = options::jobs(*o.jobs, kMostThreads);
  // Threads beyond the CPUs the process may use only take turns, and wake each other in vain.
  if (const unsigned* count = std::get_if<unsigned>(&n))
    return std::min(*count, platform::usable_cpus());
  // A valid count has returned above, so what is left here is the parser's usage message.
  return n;
}

}  // namespace commands
