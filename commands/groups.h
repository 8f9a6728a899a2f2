// Trunk groups as a file of rows, the command line's --input and the API's body alike: two
// values a line (blanks between, # comments), or a table whose header line names its columns,
// separated by commas, semicolons or tabs, quoted as spreadsheets write them. Each row is checked
// as it comes into the plan's compact form, so that the file is read once, from a pipe as well;
// the columns that the calculation does not read are carried into the rows before their own.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "commands/calculation.h"

namespace commands {

// The refused lines named one by one, at most this many; then how many more.
inline constexpr std::size_t kMostNamedRefusals = 20;

// Why a file gave no plan: its refused lines, each "NAME:LINE:FIELD: message" (FIELD the
// column's number from 1, left out where the whole line is refused), or one line for the whole
// file ("NAME: no rows"); refused lines beyond the named ones are counted.
struct GroupsRefusal {
  std::vector<std::string> lines;
  std::size_t more = 0;
  std::uint64_t rows = 0;  // rows found when there were more than the file may hold, else 0
  std::string name;

  // The named lines, then "NAME: N more refused lines", one a line without a line end after
  // the last.
  std::string text() const;
};

struct GroupsSettings {
  // Which question the rows ask; none: the one that the header's columns ask (a file of two
  // values a line then asks lines).
  std::optional<Question> question{};
  ModelArguments model{};      // the run's model, whose options a column may give row by row
  TrafficArguments traffic{};  // the run's conversion of its loads
  bool carried = false;        // the columns of the carried traffic
  std::string name{};          // the file as the messages name it
  std::uint64_t most_rows = 1'000'000;
  bool api_words = false;  // the refusals name the API's parameters, not the command line's
};

class GroupsReader {
 public:
  explicit GroupsReader(GroupsSettings settings);
  GroupsReader(GroupsReader&&) noexcept;
  GroupsReader& operator=(GroupsReader&&) noexcept;
  ~GroupsReader();

  // Takes the next piece of the file; false once what follows cannot change the answer (the
  // header was refused). Rows past the limit are only counted.
  bool take(std::string_view piece);
  // The plan of the rows in the order of the file, once it has ended, or why there is none.
  std::variant<Plan, GroupsRefusal> finish();

  struct State;

 private:
  std::unique_ptr<State> state_;
};

// The rows of a whole text.
std::variant<Plan, GroupsRefusal> read_groups(GroupsSettings settings, std::string_view text);

}  // namespace commands
