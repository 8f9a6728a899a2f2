// STAND-IN for the command line's calculation interface, so that the page server can be built
// before the real one lands. Only the shape is meant: lines and loss for plain values, integer
// ranges and percentages. Deleted when the real calculation is merged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace commands {

enum class Question { lines, loss, load };

struct Arguments {
  Question question = Question::lines;
  std::vector<std::string> first;
  std::vector<std::string> second;
};

struct Refusal {
  std::string message;
  std::string parameter;
  std::string value;
};

struct Table {
  std::vector<std::string> columns;
  std::vector<std::vector<std::optional<std::string>>> rows;
};

class Plan {
 public:
  std::uint64_t row_count() const { return firsts_.size() * seconds_.size(); }
  std::uint64_t estimated_passes() const { return row_count() * 100; }

 private:
  friend std::variant<Plan, Refusal> plan_calculation(const Arguments& args);
  friend Table compute_rows(const Plan& plan, unsigned threads);
  Question question_ = Question::lines;
  std::vector<std::string> firsts_;
  std::vector<std::string> seconds_;
};

std::variant<Plan, Refusal> plan_calculation(const Arguments& args);
Table compute_rows(const Plan& plan, unsigned threads);
std::string json_row(const Table& table, std::size_t row);
std::string csv_text(const Table& table);
std::string text_table(const Table& table);

}  // namespace commands
