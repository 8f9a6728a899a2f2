// The loss models, one descriptor each in one table: plain Erlang B first (no options), then
// each model with its options and their value rules and help, its columns, the examples of its
// help, the rules of its own that the page words in its terms, and its calculation. The command
// line's options and help, the plan, the columns of the rows, the API's parameters and the page's
// choice of model are all read from here. A model is its calculation in erlang/, its descriptor
// (commands/model_NAME.cpp, a line of the table in models.cpp) and its texts.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "commands/calculation.h"

namespace commands {

// What a value stands for; each kind has its own rules: a loss above 0 and below 1, a load of 0
// or more, a count of lines (a whole number from 1 to 1000000), a share from 0 up to below 1, a
// time above 0 (seconds, or minutes or hours with m or h after the number: 20, 20s, 0.5m).
// A model's option takes one of them under its own name.
enum class Kind { loss, load, lines, share, time };

// A model's option takes a value (--recall R) or is a switch (--per-idle-source).
enum class OptionForm { value, on_off };

struct ModelOption {
  std::string_view name;  // the API's parameter, the page's field or switch, the ModelArguments key
  std::string_view flag;  // on the command line
  OptionForm form = OptionForm::value;
  Kind rule = Kind::share;      // a value's rule (a switch has none)
  bool ranges = false;          // a value may be a range FROM:TO:STEP, the rows repeating for each
  std::string_view value_name;  // a value's name in the help: "R"
  std::string_view help;        // its lines in the help, each ending in a newline, not indented
};

// A model's own column, before reason: the value of one of its options as given, or one that
// its calculation computes (kComputed, the computed ones in their order), written to six
// significant digits. A column that goes with an option shows only when that option is given
// (a value) or on (a switch); the others always.
inline constexpr std::size_t kComputed = ~std::size_t{0};
inline constexpr std::size_t kAlways = ~std::size_t{0};
struct ModelColumn {
  std::string_view name;
  std::size_t option = kComputed;
  std::size_t with = kAlways;  // the option that it goes with
  bool traffic = false;        // a computed traffic, written in CCS under --unit ccs
};

// A rule of the model's own on the calculation's values (the total traffic of the sources stays
// below their number), which the page words in the model's terms: the parameter that it refuses,
// and the switch that lifts it (none when empty).
struct ModelRule {
  std::string_view parameter;
  std::string_view unless;
};

struct ModelCalculation;  // its three questions, checks and work estimate (model_calculation.h)

struct ModelDescriptor {
  std::string_view name;   // the page's choice and the address's model=
  std::string_view title;  // as a table's title names it, in the words that the page uses
  // The first option chooses the model; the others go with it.
  std::span<const ModelOption> options;
  std::span<const ModelColumn> columns;
  std::string_view examples;  // its lines of the help's examples, aligned as they are shown
  std::span<const ModelRule> rules;
  const ModelCalculation* calculation = nullptr;
};

// Plain Erlang B, then the models in the order that the help and the page show them.
std::span<const ModelDescriptor* const> model_table();
const ModelDescriptor& plain_model();

// Whether the arguments give the option: a value, or a switch that is on.
bool gives(const ModelArguments& args, const ModelOption& option);

// The model whose first option the arguments give (the first of the table), or plain Erlang B.
const ModelDescriptor& chosen_model(const ModelArguments& args);

// The option of any model with that name; nullptr when none has it.
const ModelOption* model_option_named(std::string_view name);

}  // namespace commands
