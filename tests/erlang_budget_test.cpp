// The pass budget: a search under an ample budget gives the answer it gives without one and
// charges every pass it makes, and a step for each run of them; under a budget that runs out, or
// one stopped from outside, it ends within a chunk of passes and charges nothing more.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "erlang/budget.h"
#include "erlang/finite_sources.h"
#include "erlang/offered.h"
#include "erlang/retries.h"
#include "erlang/search.h"
#include "numbers/numtext.h"

using namespace numbers;

using namespace erlang;

namespace {

using erlang::Budget;

REAL typed(std::string_view text) {
  return TEXTTOREAL(text).value;
}

constexpr std::uint64_t kAmple = std::uint64_t{1} << 60;

std::string bytes_of(const REAL& x) {
  return std::string(x.bytes.begin(), x.bytes.end());
}

// What a model's answer says, as one comparable text.
std::string said(const ModelAnswer& a) {
  return std::to_string(static_cast<int>(a.reason)) + "/" + std::to_string(a.lines) + "/" +
         bytes_of(a.load) + bytes_of(a.blocking) + bytes_of(a.offered);
}

struct ModelCase {
  const char* name;
  std::function<ModelAnswer(Budget*)> ask;
  std::uint64_t cost;  // budget passes for each of the answer's passes
};

std::vector<ModelCase> model_cases() {
  const REAL loss = typed("0.01");
  const Retries half{typed("0.5")};
  const FiniteSources call{300, false, false};
  const FiniteSources time{300, false, true};
  const FiniteSources idle{300, true, false};
  const std::uint64_t engset = kEngsetPassCost;
  return {
      {"retries lines", [=](Budget* b) { return retries_lines(half, loss, typed("75"), b); }, 1},
      {"retries loss", [=](Budget* b) { return retries_loss(half, 80, typed("75"), b); }, 1},
      {"sources lines", [=](Budget* b) { return finite_sources_lines(call, loss, typed("75"), b); },
       engset},
      {"time lines", [=](Budget* b) { return finite_sources_lines(time, loss, typed("75"), b); },
       engset},
      {"idle lines", [=](Budget* b) { return finite_sources_lines(idle, loss, typed("0.4"), b); },
       engset},
      {"sources loss", [=](Budget* b) { return finite_sources_loss(call, 88, typed("75"), b); },
       engset},
      {"time load", [=](Budget* b) { return finite_sources_load(time, 88, loss, b); }, engset},
      {"idle load", [=](Budget* b) { return finite_sources_load(idle, 88, loss, b); }, engset},
  };
}

TEST(erlang_budget, AnAmpleBudgetChangesNoAnswerAndCountsEveryPass) {
  const REAL P = typed("0.01");
  for (const char* load : {"10", "1000", "33500"}) {
    Budget budget(kAmple);
    const erlang::LinesAnswer free = erlang::find_lines(P, typed(load));
    const erlang::LinesAnswer charged =
        erlang::find_lines(P, typed(load), erlang::kMostLines, &budget);
    EXPECT_EQ(charged.lines, free.lines) << load;
    EXPECT_EQ(charged.blocking, free.blocking) << load;
    EXPECT_EQ(budget.spent(), free.lines + Budget::kStepCost) << load;
    EXPECT_FALSE(budget.ended());
  }
  {
    Budget budget(kAmple);
    EXPECT_EQ(erlang::loss_of_lines(typed("999000"), 1'000'000, &budget).blocking,
              erlang::loss_of_lines(typed("999000"), 1'000'000).blocking);
    EXPECT_EQ(budget.spent(), 1'000'000 + Budget::kStepCost);
    Budget load_budget(kAmple);
    EXPECT_EQ(erlang::find_load(P, 15, &load_budget).text, erlang::find_load(P, 15).text);
    EXPECT_FALSE(load_budget.ended());
    Budget offered_budget(kAmple);
    const erlang::LoadAnswer offered = erlang::find_offered(typed("9.5"), 15, &offered_budget);
    EXPECT_EQ(offered.text, erlang::find_offered(typed("9.5"), 15).text);
    EXPECT_EQ(offered.blocking, erlang::find_offered(typed("9.5"), 15).blocking);
    EXPECT_LE(offered_budget.spent(), erlang::kOfferedSearchRuns * (15 + Budget::kStepCost));
    EXPECT_FALSE(offered_budget.ended());
  }
  for (const ModelCase& c : model_cases()) {
    Budget budget(kAmple);
    const ModelAnswer free = c.ask(nullptr);
    const ModelAnswer charged = c.ask(&budget);
    EXPECT_TRUE(free.answered()) << c.name;
    EXPECT_EQ(said(charged), said(free)) << c.name;
    // The passes at their cost, and whole steps beside them.
    const std::uint64_t passes = static_cast<std::uint64_t>(free.passes) * c.cost;
    ASSERT_GE(budget.spent(), passes + Budget::kStepCost) << c.name;
    EXPECT_EQ((budget.spent() - passes) % Budget::kStepCost, 0u) << c.name;
  }
}

// Searches of a million passes and more, under a budget of a hundred thousand and under
// budgets smaller than a chunk.
TEST(erlang_budget, ASpentBudgetEndsTheSearchWithinAChunk) {
  const REAL P = typed("0.01");
  const std::uint64_t limit = 100'000;
  const std::vector<std::pair<const char*, std::function<void(Budget*)>>> searches = {
      {"loss", [](Budget* b) { erlang::loss_of_lines(typed("999000"), 1'000'000, b); }},
      {"lines",
       [](Budget* b) { erlang::find_lines(typed("1E-6"), typed("999000"), 1'000'000, b); }},
      {"load", [=](Budget* b) { erlang::find_load(P, 1'000'000, b); }},
      {"offered", [](Budget* b) { erlang::find_offered(typed("999000"), 1'000'000, b); }},
      {"retries", [=](Budget* b) { retries_lines(Retries{typed("0.9")}, P, typed("500000"), b); }},
      {"idle source",
       [=](Budget* b) {
         finite_sources_lines(FiniteSources{1'000'000, true, false}, P, typed("1000"), b);
       }},
      {"time congestion",
       [=](Budget* b) {
         finite_sources_lines(FiniteSources{100'000, false, true}, typed("0.001"), typed("99999.9"),
                              b);
       }},
      {"sources load",
       [=](Budget* b) {
         finite_sources_load(FiniteSources{100'000, false, false}, 90'000, P, b);
       }},
  };
  for (const auto& [name, search] : searches) {
    Budget budget(limit);
    search(&budget);
    EXPECT_TRUE(budget.exceeded()) << name;
    EXPECT_LE(budget.spent(), limit + Budget::kChunk * kEngsetPassCost) << name;
    // One smaller than a chunk ends within its own limit, at most a step past it.
    for (const std::uint64_t small_limit : {1u, 1000u, 6000u}) {
      Budget small(small_limit);
      search(&small);
      EXPECT_TRUE(small.exceeded()) << name << ", limit " << small_limit;
      EXPECT_LE(small.spent(), small_limit + Budget::kStepCost)
          << name << ", limit " << small_limit;
    }
    // A budget stopped from outside before the search lets it make no pass at all.
    Budget stopped(kAmple);
    stopped.stop();
    search(&stopped);
    EXPECT_TRUE(stopped.ended()) << name;
    EXPECT_FALSE(stopped.exceeded()) << name;
    EXPECT_EQ(stopped.spent(), 0u) << name;
  }
}

}  // namespace
