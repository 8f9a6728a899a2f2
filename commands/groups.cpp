// The reader of trunk groups: the form found from the first line that holds anything, the
// header's columns given their roles, and each row checked by the same plan as the command line's
// values before it joins the one paired group of the file's rows.
#include "commands/groups.h"

#include <algorithm>

#include "commands/groups_text.h"
#include "commands/model.h"
#include "commands/plan.h"

namespace commands {

// Appends a row's own fields to the one string that holds the text of all kept rows, and notes
// where each field ends. The row must have one field for each name, because at() finds a field by
// counting names.size() ends to a row; widths must already have that size, which header() sees to.
void FileColumns::add_row(const std::vector<std::string>& row) {
  for (std::size_t c = 0; c < row.size(); ++c) {
    texts += row[c];
    ends.push_back(static_cast<std::uint32_t>(texts.size()));
    widths[c] = std::max(widths[c], row[c].size());
  }
}

std::string_view FileColumns::at(std::uint64_t row, std::size_t column) const {
  // With two columns and the rows {"ab", "c"} and {"", "def"}, texts is "abcdef" and ends is 2, 3,
  // 3, 6. Row 1, column 1 gives k = 3, so the field runs from ends[2] = 3 to ends[3] = 6, which is
  // "def"; column 0 of that row starts and ends at 3 and is empty. The view points into texts, so
  // a later add_row() may leave it dangling.
  const std::uint64_t k = row * names.size() + column;
  const std::uint32_t from = k == 0 ? 0 : ends[k - 1];
  return std::string_view(texts).substr(from, ends[k] - from);
}

std::string GroupsRefusal::text() const {
  std::string out;
  for (const std::string& line : lines) {
    if (!out.empty()) out += '\n';
    out += line;
  }
  if (more > 0) {
    out +=
        '\n' + name + ": " + std::to_string(more) + " more refused line" + (more == 1 ? "" : "s");
  }
  return out;
}

struct GroupsReader::State {
  explicit State(GroupsSettings s) : settings(std::move(s)) {}

  bool record(std::string_view text, std::uint64_t line);
  void decide(std::string_view text, std::uint64_t line);
  void header(const std::vector<std::string>& fields, std::uint64_t line);
  void value_row(std::string_view text, std::uint64_t line);
  void table_row(std::string_view text, std::uint64_t line);
  void plan_row(std::uint64_t line, std::string_view first, std::string_view second,
                const std::vector<std::string>& fields);
  void keep(const Plan& plan);
  bool counted_past_limit(std::string_view text);
  void refuse(std::uint64_t line, std::size_t field, const std::string& message);
  void refuse_file(std::string message);
  std::variant<Plan, GroupsRefusal> result();

  GroupsSettings settings;
  Records records;
  bool decided = false;
  bool has_header = false;
  char separator = kBlanks;
  Question question = Question::lines;
  // The header's columns; without a header, the two values of a line.
  TableColumns table;
  // What the rows gave so far.
  std::uint64_t rows = 0;
  std::vector<std::string> refused;
  std::size_t more = 0;
  std::optional<std::string> file_refused;
  std::optional<Group> group;
  RowExtras extras;
  std::vector<numbers::REAL> row_traffic;
  std::uint64_t passes = 0;
  FileColumns file_columns;
  std::vector<std::string> fields, own_row;
};

void GroupsReader::State::refuse(std::uint64_t line, std::size_t field,
                                 const std::string& message) {
  if (refused.size() == kMostNamedRefusals) {
    ++more;
    return;
  }
  std::string where = settings.name + ":" + std::to_string(line) + ":";
  if (field != 0) where += std::to_string(field) + ":";
  refused.push_back(where + " " + message);
}

void GroupsReader::State::refuse_file(std::string message) {
  // The first reason stands. Once it is set, record() returns false for whatever still comes.
  if (!file_refused) file_refused = std::move(message);
}

// Records calls this with each line or table record, and the result tells it whether to go on. A
// refused line still gives true, so that later faulty lines are named in the same run; only a
// refusal of the whole file gives false.
bool GroupsReader::State::record(std::string_view text, std::uint64_t line) {
  if (file_refused) return false;
  if (!decided) {
    if (blank_fields(text.substr(0, text.find('#'))).empty()) return true;
    decide(text, line);
    return !file_refused;
  }
  if (counted_past_limit(text)) return true;
  has_header ? table_row(text, line) : value_row(text, line);
  return !file_refused;
}

// Past the limit a row is only counted, for the message that says how many there are.
bool GroupsReader::State::counted_past_limit(std::string_view text) {
  // A file of exactly most_rows rows passes, since blank lines after them do not raise the count.
  // One row more makes rows most_rows + 1, which is what result() tests for.
  if (rows < settings.most_rows) return false;
  const bool empty = std::all_of(text.begin(), text.end(), [&](char c) {
    return static_cast<unsigned char>(c) <= ' ' || c == separator;
  });
  if (!empty && (has_header || text.find_first_not_of(" \t\r") != text.find('#'))) ++rows;
  return true;
}

// The first line that holds anything: a row of values, or the header of a table.
void GroupsReader::State::decide(std::string_view text, std::uint64_t line) {
  decided = true;
  separator = separator_of(text);
  std::vector<std::string> names;
  if (separator == kBlanks) {
    for (const std::string_view field : blank_fields(text.substr(0, text.find('#')))) {
      names.emplace_back(field);
    }
  } else if (const std::optional<FieldFault> fault = table_fields(text, separator, names)) {
    return refuse_file(settings.name + ":" + std::to_string(line) + ":" +
                       std::to_string(fault->field) + ": " + fault->message);
  }
  // A single field that does not start like a number makes the line a header. Empty fields pass as
  // values, so "0.01,20," is no header: it is then split at blanks, gives one field and is refused
  // for not having two values.
  has_header = !std::all_of(names.begin(), names.end(), is_value);
  if (!has_header) {
    // Two values a line, whatever the first line's separators seemed to be.
    separator = kBlanks;
    records.set_form(kBlanks);
    question = settings.question.value_or(Question::lines);
    value_row(text, line);
    return;
  }
  // Records must know the form before it cuts the next line, since the form decides whether '#'
  // starts a comment and whether quotes can hold a line end.
  records.set_form(separator);
  header(names, line);
}

void GroupsReader::State::header(const std::vector<std::string>& names, std::uint64_t line) {
  std::variant<TableColumns, FieldFault> found =
      columns_of(names, settings.question, settings.model, settings.traffic);
  if (const auto* fault = std::get_if<FieldFault>(&found)) {
    const std::string field = fault->field == 0 ? "" : std::to_string(fault->field) + ":";
    return refuse_file(settings.name + ":" + std::to_string(line) + ":" + field + " " +
                       fault->message);
  }
  table = std::move(std::get<TableColumns>(found));
  question = table.question;
  file_columns.names = table.own_names;
  // add_row() and table_row() write to widths and own_row by index, so both get a place for each
  // carried column here, before the first row.
  file_columns.widths.assign(file_columns.names.size(), 0);
  own_row.resize(file_columns.names.size());
}

// A row of the form of two values a line.
void GroupsReader::State::value_row(std::string_view text, std::uint64_t line) {
  const std::vector<std::string_view> values = blank_fields(text.substr(0, text.find('#')));
  if (values.empty()) return;
  if (values.size() != 2) {
    const std::string kinds = question == Question::lines     ? "LOSS and LOAD"
                              : question == Question::loss    ? "LINES and LOAD"
                              : question == Question::offered ? "LINES and CARRIED"
                                                              : "LINES and LOSS";
    return refuse(line, 0, "a line takes two values, " + kinds);
  }
  fields.assign(values.begin(), values.end());
  plan_row(line, fields[0], fields[1], fields);
}

// A row of a table: its fields by the header's columns.
void GroupsReader::State::table_row(std::string_view text, std::uint64_t line) {
  if (separator == kBlanks) {
    const std::vector<std::string_view> values = blank_fields(text.substr(0, text.find('#')));
    fields.assign(values.begin(), values.end());
  } else if (const std::optional<FieldFault> fault = table_fields(text, separator, fields)) {
    return refuse(line, fault->field, fault->message);
  }
  // A record with nothing in its fields, such as ",,,", is passed over without counting as a row.
  if (std::all_of(fields.begin(), fields.end(), [](const std::string& f) { return f.empty(); })) {
    return;
  }
  // Empty fields past the header's columns are a spreadsheet's trailing separators.
  while (fields.size() > table.count && fields.back().empty()) fields.pop_back();
  // Only empty fields beyond the header's were cut above. Under the header "loss,load" the row
  // "0.01,," loses one of its three fields and passes here with an empty load, which plan_row()
  // then refuses by its column.
  if (fields.size() != table.count) {
    return refuse(line, 0,
                  std::to_string(fields.size()) + " fields where the header names " +
                      std::to_string(table.count));
  }
  for (std::size_t c = 0; c < table.own.size(); ++c) own_row[c] = fields[table.own[c]];
  plan_row(line, fields[table.first], fields[table.second], fields);
}

// One row's values checked as the command line's would be, and kept in the group. A refusal
// that names none of the row's fields is the whole run's, said once.
void GroupsReader::State::plan_row(std::uint64_t line, std::string_view first,
                                   std::string_view second, const std::vector<std::string>& row) {
  // Counted before the checks, so a row that is refused below still uses up part of most_rows.
  ++rows;
  // Built anew from the run's settings, so the option values and conversion of one row cannot
  // reach the next.
  Arguments args{question,       {std::string(first)}, {std::string(second)},
                 settings.model, settings.traffic,     settings.carried};
  // The question's two values must stay first in this list: the search for a refusal's column
  // below compares kinds for k < 2 only.
  std::vector<OptionColumn> given = {{table.first, first_value_name(question)},
                                     {table.second, second_value_name(question)}};
  for (const OptionColumn& option : table.options) {
    // emplace would leave an earlier value in place, but there is none: option_role() refuses a
    // column whose option is given for the whole run.
    args.model.values.emplace(option.name, row[option.field]);
    given.push_back(option);
  }
  if (const std::optional<OptionColumn>& conversion = table.conversion) {
    (conversion->name == "holding" ? args.traffic.holding : args.traffic.busy_hour_share) =
        row[conversion->field];
    given.push_back(*conversion);
  }
  for (const OptionColumn& value : given) {
    const std::string& text = row[value.field];
    if (text.empty()) return refuse(line, value.field + 1, std::string(value.name) + " is empty");
    // keep() takes a single Value out of each list with std::get, which throws when the variant
    // holds anything else, so a range has to stop here.
    if (text.find(':') != std::string::npos) {
      return refuse(line, value.field + 1,
                    "a range is taken on the command line only, not in a file");
    }
  }
  std::variant<Plan, Refusal> planned = plan_calculation(args);
  if (const auto* refusal = std::get_if<Refusal>(&planned)) {
    // A column is named as the API names its parameter, without the command line's dashes.
    // A value's own refusal names its kind, which may differ from its column's name.
    const std::string_view kinds[] = {value_name(first_kind(question)),
                                      value_name(second_kind(question))};
    for (std::size_t k = 0; k < given.size(); ++k) {
      const OptionColumn& value = given[k];
      if (value.name == refusal->parameter || (k < 2 && kinds[k] == refusal->parameter)) {
        return refuse(line, value.field + 1, refusal->api_text());
      }
    }
    return refuse_file(settings.api_words ? refusal->api_text() : refusal->message);
  }
  if (!refused.empty()) return;  // nothing is computed: the rest is only checked
  keep(std::get<Plan>(planned));
}

// The values of a row's one-row plan, after those of the rows before it.
void GroupsReader::State::keep(const Plan& plan) {
  const Group& one = plan.data().groups.front();
  if (!group) {
    // The extras are those of the first row. What a conversion column changes from row to row goes
    // into row_traffic below.
    extras = plan.data().extras;
    group.emplace(Group{{}, {}, one.model, true});
    // The model copied from the first row's plan already holds that row's option values. Each
    // option that has a column starts again from an empty list, or the first value would stand
    // there twice after add_single() below.
    for (const OptionColumn& option : table.options) {
      group->model.options[option.place] = ModelOptionPlan{{}, true, true};
    }
  }
  group->first.add_single(first_kind(question), std::get<Value>(one.first.lists[0].values));
  group->second.add_single(second_kind(question), std::get<Value>(one.second.lists[0].values));
  for (const OptionColumn& option : table.options) {
    const ValueList& values = one.model.options[option.place].values.lists[0];
    group->model.options[option.place].values.add_single(
        one.model.model->options[option.place].rule, std::get<Value>(values.values));
  }
  if (table.conversion) {
    const Traffic& traffic = plan.data().extras.traffic;
    row_traffic.push_back(traffic.conversion == Conversion::holding ? traffic.holding_seconds
                                                                    : traffic.share);
  }
  passes += plan.estimated_passes();
  // Each list here grows by one entry for each kept row, so the same index means the same row of
  // the file in the group, in row_traffic (when a column gives the conversion) and in
  // file_columns. A new way out between these steps would shift the rows against each other.
  file_columns.add_row(own_row);
}

// Picks the answer by rank: a refusal of the whole file, too many rows, refused lines, no rows,
// and a plan only when none of these holds. Refused lines must come before the group, which may
// hold the rows read ahead of the first refusal. Parts of the state are moved out, so this is
// called once, after the last record.
std::variant<Plan, GroupsRefusal> GroupsReader::State::result() {
  GroupsRefusal refusal;
  refusal.name = settings.name;
  if (file_refused) {
    refusal.lines = {*file_refused};
  } else if (rows > settings.most_rows) {
    refusal.lines = {settings.name + ": more than " + std::to_string(settings.most_rows) + " rows"};
    refusal.rows = rows;
  } else if (!refused.empty()) {
    refusal.lines = std::move(refused);
    refusal.more = more;
  } else if (!group) {
    refusal.lines = {settings.name + ": no rows"};
  } else {
    auto data = std::make_unique<PlanData>();
    data->question = question;
    data->extras = extras;
    // The row count and the widths are read before the group itself is moved into the plan below.
    data->rows = group->rows();
    data->passes = passes;
    data->first_width = group->first.widest();
    data->second_width = group->second.widest();
    data->model = group->model.model;
    for (const ModelOptionPlan& option : group->model.options) {
      data->option_widths.push_back(option.values.widest());
      data->options_on.push_back(option.on);
    }
    data->file_columns = std::move(file_columns);
    data->row_traffic = std::move(row_traffic);
    data->starts.push_back(0);
    data->groups.push_back(std::move(*group));
    return Plan(std::move(data));
  }
  return refusal;
}

GroupsReader::GroupsReader(GroupsSettings settings)
    : state_(std::make_unique<State>(std::move(settings))) {}
// Defaulted here and not in the class, because unique_ptr needs the complete State to destroy it.
GroupsReader::GroupsReader(GroupsReader&&) noexcept = default;
GroupsReader& GroupsReader::operator=(GroupsReader&&) noexcept = default;
GroupsReader::~GroupsReader() = default;

bool GroupsReader::take(std::string_view piece) {
  // The form is found while the piece is being cut: decide() calls set_form() on this same Records
  // from inside its take(), so the rest of the piece is already cut by the new form.
  State& s = *state_;
  return s.records.take(
      piece, [&](std::string_view text, std::uint64_t line) { return s.record(text, line); });
}

std::variant<Plan, GroupsRefusal> GroupsReader::finish() {
  State& s = *state_;
  // A last line without a line end is still pending and is handed over now. After take() has
  // returned false, record() returns at once and result() gives the reason that was kept.
  s.records.finish([&](std::string_view text, std::uint64_t line) { return s.record(text, line); });
  return s.result();
}

std::variant<Plan, GroupsRefusal> read_groups(GroupsSettings settings, std::string_view text) {
  GroupsReader reader(std::move(settings));
  // The result needs no test, since finish() reports a refusal of the whole file too.
  reader.take(text);
  return reader.finish();
}

}  // namespace commands
