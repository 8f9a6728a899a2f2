// The offered load behind a carried traffic: the carried traffic and the search against a
// reference in decimal arithmetic at 60 digits, each answer checked against its neighbour on
// the five-digit grid, an exact case, and the ends of the range of carried traffic.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

#include "erlang/five_digit_load.h"
#include "erlang/offered.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

namespace {

using namespace numbers;

REAL typed(std::string_view text) {
  return TEXTTOREAL(text).value;
}

// As the rows print a blocking or a carried traffic (" 9.24074E+00").
std::string six(REAL x) {
  return std::string(REALTOTEXT(x, -6).view());
}

struct OfferedRow {
  std::int32_t lines;
  const char* carried;
  const char* load;  // the answer's five digits
  const char* blocking;
};

struct CarriedRow {
  std::int32_t lines;
  const char* load;
  const char* carried;
  const char* blocking;
};

#include "offered_reference.inc"

REAL carried_at(REAL load, std::int32_t lines) {
  const erlang::CarriedAnswer at = erlang::carried_on_lines(load, lines);
  EXPECT_EQ(at.outcome, erlang::Outcome::answered);
  return at.carried;
}

// carried(A) <= Y < carried(A + u), u one unit in A's fifth digit.
void expect_neighbours(const erlang::LoadAnswer& answer, REAL carried, std::int32_t lines) {
  // The answer's place on the grid, by its text: the loads below the smallest REAL all read as 0.
  std::int64_t position = erlang::grid_position(answer.load);
  while (position < erlang::kGridTop &&
         std::string(erlang::grid_text(position).view()) != answer.text)
    ++position;
  ASSERT_EQ(std::string(erlang::grid_text(position).view()), answer.text);
  EXPECT_EQ(erlang::grid_load(position), answer.load);
  EXPECT_LE(REALCMP(carried_at(answer.load, lines), carried), 0);
  if (position < erlang::kGridTop) {
    EXPECT_GT(REALCMP(carried_at(erlang::grid_load(position + 1), lines), carried), 0);
  }
}

TEST(offered_search, CarriedTrafficHoldsToTheReference) {
  for (const CarriedRow& row : kCarriedRows) {
    SCOPED_TRACE(::testing::Message() << row.lines << " lines at " << row.load);
    const erlang::CarriedAnswer at = erlang::carried_on_lines(typed(row.load), row.lines);
    ASSERT_EQ(at.outcome, erlang::Outcome::answered);
    EXPECT_EQ(six(at.carried), row.carried);
    EXPECT_EQ(six(at.blocking), row.blocking);
    // The blocking is the loss search's own, bit for bit.
    EXPECT_EQ(at.blocking, erlang::loss_of_lines(typed(row.load), row.lines).blocking);
  }
}

// The rows' carried traffic, from a blocking already found, is the search's own to the bit,
// on both sides of E = 1/2 (1 line at 1 E) and far into overload, where A * (1 - E) would give
// 9.99989 for 10 lines at 1E9 E and more than the line itself for 1 line.
TEST(offered_search, CarriedTrafficOfARowIsTheSearchsToTheBit) {
  const char* loads[] = {"0.001", "0.5", "0.99999", "1",   "1.00001", "2",    "7.5", "10",
                         "11",    "30",  "100",     "1E4", "1E9",     "1E20", "1E37"};
  for (const std::int32_t lines : {1, 2, 10, 98, 1000}) {
    for (const char* load : loads) {
      SCOPED_TRACE(::testing::Message() << lines << " lines at " << load);
      const erlang::CarriedAnswer search = erlang::carried_on_lines(typed(load), lines);
      ASSERT_EQ(search.outcome, erlang::Outcome::answered);
      const std::optional<REAL> row = erlang::lost_calls_carried(
          typed(load), lines, erlang::loss_of_lines(typed(load), lines).blocking);
      ASSERT_TRUE(row.has_value());
      EXPECT_EQ(*row, search.carried);
      EXPECT_LE(REALCMP(*row, INTTOREAL(lines)), 0);
    }
  }
  const REAL heavy = erlang::loss_of_lines(typed("1E9"), 10).blocking;
  EXPECT_EQ(six(*erlang::lost_calls_carried(typed("1E9"), 10, heavy)), " 1.00000E+01");
  // A budget that has ended gives no carried traffic where the recurrence runs again.
  erlang::Budget ended(1'000'000);
  ended.stop();
  EXPECT_FALSE(erlang::lost_calls_carried(typed("1E9"), 10, heavy, &ended).has_value());
}

TEST(offered_search, OfferedLoadsHoldToTheReferenceAndToTheirNeighbours) {
  for (const OfferedRow& row : kOfferedRows) {
    SCOPED_TRACE(::testing::Message() << row.lines << " lines carrying " << row.carried);
    const erlang::LoadAnswer answer = erlang::find_offered(typed(row.carried), row.lines);
    ASSERT_EQ(answer.outcome, erlang::Outcome::answered);
    EXPECT_EQ(answer.load, typed(row.load));
    EXPECT_EQ(answer.load, typed(answer.text));
    EXPECT_EQ(six(answer.blocking), row.blocking);
    expect_neighbours(answer, typed(row.carried), row.lines);
  }
}

// A load whose carried traffic is exactly the one measured is its own answer: one line carries
// A / (1 + A), 0.5 at 1 E; a group so lightly loaded that E(lines) is below the load's last bit
// carries all of it.
TEST(offered_search, ALoadCarriedExactlyIsItsOwnAnswer) {
  const struct {
    std::int32_t lines;
    const char* carried;
    const char* load;
  } cases[] = {
      {1, "0.5", "1.0000"},
      {50, "7.5", "7.5000"},
      {erlang::kMostLines, "0.5", "0.50000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lines << " lines carrying " << c.carried);
    const erlang::LoadAnswer answer = erlang::find_offered(typed(c.carried), c.lines);
    ASSERT_EQ(carried_at(typed(c.load), c.lines), typed(c.carried));
    EXPECT_EQ(answer.text, c.load);
    expect_neighbours(answer, typed(c.carried), c.lines);
  }
}

// The search's ends: the top of the grid carries the lines themselves, so that every carried
// traffic below them finds a load; nothing carried finds the largest load that carries nothing.
TEST(offered_search, TheEndsOfTheCarriedRange) {
  for (const std::int32_t lines : {1, 10, erlang::kMostLines}) {
    SCOPED_TRACE(::testing::Message() << lines << " lines");
    EXPECT_EQ(carried_at(erlang::grid_load(erlang::kGridTop), lines), INTTOREAL(lines));
  }
  for (const std::int32_t lines : {1, 40}) {
    SCOPED_TRACE(::testing::Message() << lines << " lines");
    const REAL nothing{};
    const erlang::LoadAnswer none = erlang::find_offered(nothing, lines);
    EXPECT_EQ(none.outcome, erlang::Outcome::answered);
    expect_neighbours(none, nothing, lines);
    // The largest REAL below the lines: a load far above them, and still its neighbour above
    // carries more.
    const REAL below = real_next_down(INTTOREAL(lines));
    const erlang::LoadAnswer most = erlang::find_offered(below, lines);
    EXPECT_EQ(most.outcome, erlang::Outcome::answered);
    expect_neighbours(most, below, lines);
  }
}

}  // namespace
