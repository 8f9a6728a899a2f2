// The rows of `offered`: the load offered to a number of lines of plain Erlang B that carry a
// measured traffic, and its blocking.
#include "erlang/offered.h"

#include "commands/model_calculation.h"
#include "commands/plan.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

constexpr int kBlockingDigits = 6;

}  // namespace

void compute_offered_row(const Value& first, const Value& second, const Places& at,
                         std::vector<Cell>& cells, Budget* budget) {
  // The plan keeps the carried traffic below the lines; a value read otherwise is not searched.
  if (REALCMP(second.real, INTTOREAL(first.count)) >= 0) {
    cells[at.reason] = "carried " + second.text + " must be below the lines";
    return;
  }
  const erlang::LoadAnswer answer = erlang::find_offered(second.real, first.count, budget);
  if (answer.outcome != erlang::Outcome::answered) {
    cells[at.reason] = std::string(plain_reason(answer.outcome));
    return;
  }
  cells[at.load] = answer.text;
  cells[at.blocking] = std::string(significant_text(answer.blocking, kBlockingDigits).view());
}

}  // namespace commands
