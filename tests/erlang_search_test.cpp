// The calculations beyond the dialogue's search: the same passes past 32767 lines, the loss of
// a number of lines, the load search, and a failed pass reported instead of trapped.
#include <gtest/gtest.h>

#include "erlang/erlang.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

using namespace numbers;

using namespace erlang;

namespace {

REAL typed(std::string_view text) {
  return TEXTTOREAL(text).value;
}

TEST(erlang_search, TheDialoguesCountUpTo32767AndTheSamePassesBeyond) {
  const REAL P = typed("0.01");
  for (const char* load : {"0", "10", "1000", "29000", "32400.5"}) {
    const ErlangResult dialogue = ERLANGLINES(P, typed(load));
    const erlang::LinesAnswer wide = erlang::find_lines(P, typed(load));
    ASSERT_TRUE(dialogue.found) << load;
    EXPECT_EQ(wide.outcome, erlang::Outcome::answered) << load;
    EXPECT_EQ(wide.lines, dialogue.V) << load;
    EXPECT_EQ(wide.blocking, dialogue.EV) << load;
  }
  // 33500 Erlangs need more than the dialogue counts: the wider count goes on.
  const REAL A = typed("33500");
  EXPECT_FALSE(ERLANGLINES(P, A).found);
  const erlang::LinesAnswer beyond = erlang::find_lines(P, A);
  ASSERT_EQ(beyond.outcome, erlang::Outcome::answered);
  EXPECT_GT(beyond.lines, 32767);
  EXPECT_EQ(beyond.blocking, erlang::loss_of_lines(A, beyond.lines).blocking);
  EXPECT_LT(REALCMP(beyond.blocking, P), 0);
  EXPECT_GE(REALCMP(erlang::loss_of_lines(A, beyond.lines - 1).blocking, P), 0);
  // And it stops at a million.
  EXPECT_EQ(erlang::find_lines(P, typed("2000000")).outcome, erlang::Outcome::too_many_lines);
  EXPECT_EQ(erlang::find_lines(P, A, beyond.lines - 1).outcome, erlang::Outcome::too_many_lines);
  EXPECT_EQ(erlang::find_lines(P, A, beyond.lines).lines, beyond.lines);
}

TEST(erlang_search, FailedPassesAreAnswersNotTraps) {
  set_real_fault(nullptr);  // a trap would abort the test
  EXPECT_EQ(erlang::find_lines(typed("0.01"), typed("-1")).outcome,
            erlang::Outcome::divide_by_zero);
  EXPECT_EQ(erlang::loss_of_lines(typed("-1"), 3).outcome, erlang::Outcome::divide_by_zero);
  using numbers::fields::fields_of;
  const auto largest = fields_of(REAL::from_bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F));
  EXPECT_EQ(erlang::next_loss(largest, fields_of(INTTOREAL(2)), 1).fault,
            erlang::PassFault::product_overflow);
  EXPECT_EQ(erlang::next_loss(fields_of(INTTOREAL(1)), fields_of(INTTOREAL(-1)), 1).fault,
            erlang::PassFault::divide_by_zero);
  const erlang::Pass pass = erlang::next_loss(erlang::kLossOfNoLines, fields_of(INTTOREAL(1)), 1);
  EXPECT_EQ(pass.fault, erlang::PassFault::none);
  EXPECT_EQ(numbers::fields::real_of(pass.ev), typed("0.5"));
}

TEST(erlang_search, LoadsOfFiveDigits) {
  const struct {
    std::int32_t lines;
    const char* loss;
    const char* load;
  } cases[] = {
      {15, "0.01", "8.1080"},
      {1, "0.01", "0.010101"},
      {1, "0.5", "0.99999"},       // E(1) = A / (1 + A) reaches 0.5 at A = 1
      {1, "1E-10", "1.0000E-10"},  // below 0.0001 in scientific notation
  };
  for (const auto& c : cases) {
    const erlang::LoadAnswer answer = erlang::find_load(typed(c.loss), c.lines);
    EXPECT_EQ(answer.text, c.load) << c.lines << " lines at " << c.loss;
    EXPECT_EQ(answer.load, typed(answer.text));
    EXPECT_EQ(answer.blocking, erlang::loss_of_lines(answer.load, c.lines).blocking);
  }
  // At a million lines the search takes the wider count, and its two conditions still hold.
  const REAL P = typed("0.01");
  const erlang::LoadAnswer million = erlang::find_load(P, erlang::kMostLines);
  EXPECT_EQ(million.text, "1010000");
  EXPECT_TRUE(erlang::lines_at_most(P, million.load, erlang::kMostLines));
  EXPECT_FALSE(erlang::lines_at_most(P, typed("1.0101E6"), erlang::kMostLines));
}

}  // namespace
