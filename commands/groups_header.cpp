// The header of a table of trunk groups: each column's role from its name, in any order and case.
#include <algorithm>

#include "commands/groups_text.h"
#include "commands/model.h"
#include "commands/plan.h"

namespace commands {

namespace {

// Changes A to Z alone, whatever the locale, so the bytes of other letters in a UTF-8 name stay as
// they are.
std::string lowercase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// The names of the columns that an answer writes, which a column of the file may not take.
bool answer_column(std::string_view name) {
  for (const std::string_view own :
       {"loss", "load", "lines", "blocking", "reason", "erlangs", "carried", "occupancy"}) {
    if (name == own) return true;
  }
  // The computed columns of each model in the table count, not only those of the run's model, so
  // whether a name may be used does not depend on the model chosen.
  for (const ModelDescriptor* model : model_table()) {
    for (const ModelColumn& column : model->columns) {
      if (column.option == kComputed && column.name == name) return true;
    }
  }
  return false;
}

bool has(const std::vector<std::string>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The question whose two values the names give, when exactly one question's are there; calls
// and minutes are loads.
std::optional<Question> question_named(const std::vector<std::string>& names) {
  std::optional<Question> found;
  for (const Question q : {Question::lines, Question::loss, Question::load, Question::offered}) {
    const auto gives = [&](std::string_view name) {
      return has(names, name) || (name == "load" && (has(names, "calls") || has(names, "minutes")));
    };
    if (!gives(first_value_name(q)) || !gives(second_value_name(q))) continue;
    // A second match leaves the choice open: loss, load and lines together fit the questions
    // lines, loss and load, so the caller must then name the question. Loss with calls fits lines
    // alone.
    if (found) return std::nullopt;
    found = q;
  }
  return found;
}

// A conversion's columns: its parameter's, and the loads it converts.
struct ConversionNames {
  std::string_view parameter;  // holding, busy_hour_share
  std::string_view loads;      // calls, minutes
  std::optional<std::string> TrafficArguments::*option;
};
// plan_row() sets busy_hour_share for a parameter other than holding, and keep() chooses between
// two fields in the same way, so a further entry here needs a case of its own in both.
constexpr ConversionNames kConversions[] = {
    {"holding", "calls", &TrafficArguments::holding},
    {"busy_hour_share", "minutes", &TrafficArguments::busy_hour_share},
};

using Found = std::variant<TableColumns, FieldFault>;

// Reads one header: read() first gathers the names and the conversion, then role() places each
// column in found_ with their help. The arguments are held by reference and must outlive the
// object, as they do within columns_of().
class Header {
 public:
  Header(const std::vector<std::string>& fields, const ModelArguments& model,
         const TrafficArguments& traffic)
      : fields_(fields), model_(model), traffic_(traffic) {}

  Found read(std::optional<Question> question);

 private:
  std::optional<FieldFault> role(std::size_t i);
  std::optional<FieldFault> option_role(std::size_t i, const ModelOption& option);
  std::optional<FieldFault> conversion_role(std::size_t i, const ConversionNames& conversion);
  // Columns count from 0 in this class and from 1 in a fault, where 0 means the header as a whole.
  FieldFault fault(std::size_t i, std::string message) const { return {i + 1, std::move(message)}; }

  const std::vector<std::string>& fields_;
  const ModelArguments& model_;
  const TrafficArguments& traffic_;
  std::vector<std::string> names_;
  TableColumns found_;
  const ModelDescriptor* option_model_ = nullptr;
  const ConversionNames* conversion_ = nullptr;  // a conversion's, by column or for the run
};

Found Header::read(std::optional<Question> question) {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    std::string name = lowercase(fields_[i]);
    const auto same = std::find(names_.begin(), names_.end(), name);
    // Names are compared in lowercase, so "Load" and "LOAD" are one column named twice, while
    // unnamed columns may repeat. An empty name is still added to names_, which keeps its places
    // equal to those of fields_.
    if (!name.empty() && same != names_.end()) {
      return fault(i, "column '" + fields_[i] + "' is named twice (also column " +
                          std::to_string(same - names_.begin() + 1) + ")");
    }
    names_.push_back(std::move(name));
  }
  if (!question) question = question_named(names_);
  if (!question) {
    return FieldFault{0,
                      "the columns do not name one question's values: loss and load (lines), "
                      "lines and load (loss), lines and loss (load), or lines and carried "
                      "(offered)"};
  }
  found_.question = *question;
  // Unnamed columns at the end are a spreadsheet's trailing separators.
  found_.count = names_.size();
  while (found_.count > 0 && names_[found_.count - 1].empty()) --found_.count;
  // Here count means "not found yet". role() gives unnamed columns no role, so a column it places
  // has a number below count, and the check after the roles relies on that.
  found_.first = found_.second = found_.count;
  // The run's conversion, or else the first that a column gives.
  for (const ConversionNames& conversion : kConversions) {
    // The conversion must be known before roles are given, because the loads may stand left of
    // their parameter: in "loss,calls,holding" role() meets calls first and has to know already
    // that holding follows.
    if (traffic_.*conversion.option) conversion_ = &conversion;
  }
  for (const ConversionNames& conversion : kConversions) {
    // If the file has columns for both conversions, holding is taken, being first in kConversions,
    // and conversion_role() refuses busy_hour_share.
    if (conversion_ == nullptr && has(names_, conversion.parameter)) conversion_ = &conversion;
  }
  for (std::size_t i = 0; i < names_.size(); ++i) {
    if (std::optional<FieldFault> refused = role(i)) return *refused;
  }
  const std::string_view first = first_value_name(found_.question);
  const std::string_view second = second_value_name(found_.question);
  // Lets the message name the column that has to be added: with a holding column and no loads it
  // asks for calls, not load.
  const std::string_view loads =
      second == "load" && conversion_ != nullptr ? conversion_->loads : "load";
  for (const auto& [field, name] : {std::pair{found_.first, first}, {found_.second, second}}) {
    if (field != found_.count) continue;
    const std::string_view missing = name == "load" ? loads : name;
    return FieldFault{0, "no column " + std::string(missing) + ": the rows of " +
                             std::string(question_name(found_.question)) + " name " +
                             std::string(first) + " and " +
                             std::string(second == "load" ? loads : second)};
  }
  return found_;
}

// Tests the name in a fixed order: the question's two values, a conversion's parameter or loads, a
// model's option, a name kept for the answer, and otherwise a column to carry along. The values
// must be tested before the answer's names, since loss, load, lines and carried are on that list
// too.
std::optional<FieldFault> Header::role(std::size_t i) {
  const std::string& name = names_[i];
  if (name.empty()) return std::nullopt;  // a spreadsheet's unnamed column: nothing to carry
  const std::string_view first = first_value_name(found_.question);
  const std::string_view second = second_value_name(found_.question);
  const bool takes_loads = second == "load";
  if (name == first || name == second) {
    (name == first ? found_.first : found_.second) = i;
    // A load column is taken when there is no conversion or when the run gives it. When a column
    // gives it, the loads must go by the conversion's own name, calls or minutes.
    if (name != "load" || conversion_ == nullptr || traffic_.*conversion_->option) {
      return std::nullopt;
    }
    return fault(i, "with a " + std::string(conversion_->parameter) + " column the loads are " +
                        std::string(conversion_->loads) + ": name the column " +
                        std::string(conversion_->loads));
  }
  for (const ConversionNames& conversion : kConversions) {
    if (name == conversion.parameter) return conversion_role(i, conversion);
    // Where the question takes no loads, calls and minutes have no special meaning and go on to
    // the tests below like other names.
    if (name != conversion.loads || !takes_loads) continue;
    if (conversion_ != &conversion) {
      return fault(i, std::string(conversion.loads) + " go with " +
                          std::string(conversion.parameter) + ", a column or for the whole run");
    }
    found_.second = i;
    return std::nullopt;
  }
  if (const ModelOption* option = model_option_named(name)) return option_role(i, *option);
  if (answer_column(name)) return fault(i, "'" + fields_[i] + "' is a column of the answer");
  // own and own_names grow together: table_row() fills own_row in the order of own, and
  // file_columns shows those fields under own_names.
  found_.own.push_back(i);
  found_.own_names.push_back(fields_[i]);
  return std::nullopt;
}

std::optional<FieldFault> Header::option_role(std::size_t i, const ModelOption& option) {
  const std::string name(option.name);
  if (option.form != OptionForm::value) {
    return fault(i, name + " is a switch of the whole run, not a column");
  }
  if (model_.values.contains(option.name))
    return fault(i, name + " is given for the whole run too");
  for (const ModelDescriptor* model : model_table()) {
    for (std::size_t place = 0; place < model->options.size(); ++place) {
      // Comparing addresses, not names, finds the model that holds this very option and its place
      // there. keep() uses that place as an index into the options of the group's model, so both
      // must keep the same order.
      if (&model->options[place] != &option) continue;
      if (option_model_ != nullptr && option_model_ != model) {
        return fault(i, name + " and " + std::string(found_.options.front().name) +
                            " are two models: give one of them");
      }
      option_model_ = model;
      found_.options.push_back({i, option.name, place});
    }
  }
  return std::nullopt;
}

// The conversion's parameter row by row; it shows among the file's own columns as given.
std::optional<FieldFault> Header::conversion_role(std::size_t i,
                                                  const ConversionNames& conversion) {
  const std::string name(conversion.parameter);
  if (traffic_.*conversion.option) return fault(i, name + " is given for the whole run too");
  // The run's own value for this parameter was refused just above, so whatever is set here is
  // another conversion, and a row's loads take only one.
  if (traffic_.holding || traffic_.busy_hour_share || traffic_.unit) {
    return fault(i, name + " and the run's conversion are two conversions: give one of them");
  }
  if (conversion_ != &conversion) {
    return fault(i, name + " and " + std::string(conversion_->parameter) +
                        " are two conversions: give one of them");
  }
  // The column is entered twice: here for plan_row(), which puts each row's text into the traffic
  // arguments, and below for the carried columns.
  found_.conversion = OptionColumn{i, conversion.parameter, 0};
  found_.own.push_back(i);
  found_.own_names.push_back(fields_[i]);
  return std::nullopt;
}

}  // namespace

std::string_view value_name(Kind kind) {
  return kind == Kind::loss ? "loss" : kind == Kind::load ? "load" : "lines";
}

std::string_view question_name(Question q) {
  return q == Question::lines     ? "lines"
         : q == Question::loss    ? "loss"
         : q == Question::offered ? "offered"
                                  : "load";
}

std::string_view first_value_name(Question q) {
  return value_name(first_kind(q));
}

std::string_view second_value_name(Question q) {
  // For offered the column is called carried, whatever its kind is called. This is why plan_row()
  // compares a refusal's parameter with the kinds' names as well as with the columns'.
  return q == Question::offered ? "carried" : value_name(second_kind(q));
}

std::variant<TableColumns, FieldFault> columns_of(const std::vector<std::string>& fields,
                                                  std::optional<Question> question,
                                                  const ModelArguments& model,
                                                  const TrafficArguments& traffic) {
  return Header(fields, model, traffic).read(question);
}

}  // namespace commands
