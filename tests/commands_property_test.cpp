// Properties of the three questions for random losses, loads and counts within the dialogue's
// domain: lines is ERLANGLINES's count; the loss at that count is below the loss and at one line
// fewer is not; the load found meets its two conditions, read from five-digit texts.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/calculation.h"
#include "erlang/erlang.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

using namespace numbers;

using namespace erlang;

namespace {

using commands::Question;

REAL typed(const std::string& text) {
  const TextToRealResult read = TEXTTOREAL(text);
  EXPECT_TRUE(read.ok && read.used == text.size()) << text;
  return read.value;
}

// Random values as a user types them: losses from 0.000001 to 0.5, also as percentages; loads
// up to 20000 Erlangs, whole or with decimals, which keeps every count within 32767.
class Values {
 public:
  std::string loss() {
    const int digits = pick(1, 4);
    std::string mantissa = std::to_string(pick(1, 9));
    for (int i = 1; i < digits; ++i) mantissa += std::to_string(pick(0, 9));
    const int zeros = pick(0, 5);  // 0.d... to 0.00000d...
    const std::string decimal = "0." + std::string(static_cast<std::size_t>(zeros), '0') + mantissa;
    if (zeros < 2 || pick(0, 2) != 0) return decimal;
    // The same value as a percentage: the point two places to the right.
    std::string percent = decimal.substr(4);
    if (zeros == 2) return percent.insert(0, "0.") + "%";
    return "0." + std::string(static_cast<std::size_t>(zeros - 2), '0') + percent + "%";
  }
  std::string load() {
    const int magnitude = pick(0, 4);
    const int top = magnitude == 0 ? 1 : magnitude == 1 ? 30 : magnitude == 2 ? 300 : 20000;
    std::string text = std::to_string(pick(0, top));
    if (pick(0, 1) == 1) text.append(".").append(std::to_string(pick(0, 999)));
    return text;
  }
  int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(engine_); }

 private:
  std::mt19937 engine_{20261222};
};

// The rows of one plan made of one-row plans, as an input file makes them.
commands::Table rows_of(Question q, const std::vector<std::pair<std::string, std::string>>& pairs) {
  std::optional<commands::Plan> plan;
  for (const auto& [first, second] : pairs) {
    auto one = commands::plan_calculation({q, {first}, {second}});
    EXPECT_TRUE(std::holds_alternative<commands::Plan>(one)) << first << " " << second;
    if (!std::holds_alternative<commands::Plan>(one)) continue;
    if (plan) {
      plan->append(std::get<commands::Plan>(one));
    } else {
      plan.emplace(std::get<commands::Plan>(one));
    }
  }
  return commands::compute_rows(*plan, 4);
}

// "8.1080" as 81080 and the exponent of its last digit, -4; the next five-digit value.
std::string next_five_digit_value(const std::string& text) {
  std::string digits;
  int exponent = 0;
  int decimals = 0;
  bool point = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == 'E') {
      exponent = std::stoi(text.substr(i + 1));
      break;
    }
    if (c == '.') {
      point = true;
    } else {
      if (!(digits.empty() && c == '0')) digits += c;
      if (point) ++decimals;
    }
  }
  // Trailing zeros of an integer such as 123400 are places, not digits.
  while (digits.size() > 5 && digits.back() == '0') digits.pop_back(), ++exponent;
  EXPECT_EQ(digits.size(), 5u) << text;
  const int next = std::stoi(digits) + 1;
  // m E n reads as the same REAL as its point form: TEXTTOREAL scales the digits by 10^(n).
  return std::to_string(next) + "E" + std::to_string(exponent - decimals);
}

TEST(commands_property, LinesIsErlanglinesAndItsLossIsTheFirstBelow) {
  Values values;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 300; ++i) pairs.emplace_back(values.loss(), values.load());
  const commands::Table lines = rows_of(Question::lines, pairs);
  ASSERT_EQ(lines.rows.size(), pairs.size());
  std::vector<std::pair<std::string, std::string>> loss_pairs;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].first + " " + pairs[i].second);
    const REAL P = typed(*lines.rows[i][lines.column("loss")]);
    const REAL A = typed(pairs[i].second);
    const ErlangResult expected = ERLANGLINES(P, A);
    ASSERT_TRUE(expected.found);
    EXPECT_EQ(lines.rows[i][lines.column("lines")], std::to_string(expected.V));
    EXPECT_EQ(lines.rows[i][lines.column("blocking")],
              std::string(significant_text(expected.EV, 6).view()));
    loss_pairs.emplace_back(std::to_string(expected.V), pairs[i].second);
    if (expected.V > 1) loss_pairs.emplace_back(std::to_string(expected.V - 1), pairs[i].second);
  }
  const commands::Table losses = rows_of(Question::loss, loss_pairs);
  std::size_t row = 0;
  for (const auto& [loss, load] : pairs) {
    SCOPED_TRACE(loss + " " + load);
    const std::int32_t count = std::stoi(loss_pairs[row].first);
    const REAL at = erlang::loss_of_lines(typed(load), count).blocking;
    EXPECT_EQ(losses.rows[row][losses.column("blocking")],
              std::string(significant_text(at, 6).view()));
    ++row;
    if (count > 1) ++row;
  }
  // The losses themselves against the permitted loss, exactly.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    const REAL P = typed(*lines.rows[i][lines.column("loss")]);
    const REAL A = typed(pairs[i].second);
    const std::int32_t count = std::stoi(*lines.rows[i][lines.column("lines")]);
    EXPECT_LT(REALCMP(erlang::loss_of_lines(A, count).blocking, P), 0);
    if (count > 1) {
      EXPECT_GE(REALCMP(erlang::loss_of_lines(A, count - 1).blocking, P), 0);
    }
  }
}

TEST(commands_property, TheLoadFoundMeetsBothConditions) {
  Values values;
  std::vector<std::pair<std::string, std::string>> pairs;
  for (int i = 0; i < 120; ++i) {
    const int lines = values.pick(0, 3) == 0 ? values.pick(1, 10) : values.pick(1, 3000);
    pairs.emplace_back(std::to_string(lines), values.loss());
  }
  const commands::Table table = rows_of(Question::load, pairs);
  ASSERT_EQ(table.rows.size(), pairs.size());
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(pairs[i].first + " lines at " + pairs[i].second);
    ASSERT_TRUE(table.answered(i));
    const std::int16_t lines = static_cast<std::int16_t>(std::stoi(pairs[i].first));
    const REAL P = typed(*table.rows[i][table.column("loss")]);
    const std::string found = *table.rows[i][table.column("load")];
    const REAL A = typed(found);
    const ErlangResult at = ERLANGLINES(P, A);
    EXPECT_TRUE(at.found);
    EXPECT_LE(at.V, lines) << found;
    const std::string next = next_five_digit_value(found);
    const ErlangResult above = ERLANGLINES(P, typed(next));
    EXPECT_TRUE(!above.found || above.V > lines) << next;
    // The text is the five digits of the REAL that was read from it.
    EXPECT_EQ(found, std::string(significant_text(A, 5).view()));
    EXPECT_EQ(table.rows[i][table.column("blocking")],
              std::string(significant_text(erlang::loss_of_lines(A, lines).blocking, 6).view()));
  }
}

}  // namespace
