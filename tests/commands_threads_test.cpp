// The threads that the rows start: none for a row set too small to share, never more than the
// rows, and the same rows whoever computes them. Every thread this program starts goes through
// the pthread_create below, which counts it: a thread that came and went between two looks at
// the process is counted all the same.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <string>
#include <vector>

#include "commands/calculation.h"
#include "commands/plan.h"

namespace {

std::atomic<unsigned> started{0};

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes,
                              void* (*start)(void*), void* argument) noexcept {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  started.fetch_add(1);
  return next(thread, attributes, start, argument);
}

namespace {

using commands::Plan;
using commands::Question;

Plan plan_of(Question q, std::vector<std::string> first, std::vector<std::string> second,
             commands::ModelArguments model = {}) {
  auto planned = commands::plan_calculation(
      commands::Arguments{q, std::move(first), std::move(second), std::move(model)});
  EXPECT_TRUE(std::holds_alternative<Plan>(planned));
  return std::get<Plan>(std::move(planned));
}

// The threads started while the rows are computed, and the rows.
struct Counted {
  unsigned threads = 0;
  commands::Table table;
};

Counted counted_rows(const Plan& plan, unsigned threads, bool streamed) {
  Counted counted;
  const unsigned before = started.load();
  if (streamed) {
    counted.table.columns = plan.columns();
    commands::stream_rows(plan, threads, [&](commands::Table&& block) {
      for (auto& row : block.rows) counted.table.rows.push_back(std::move(row));
      return true;
    });
  } else {
    counted.table = commands::compute_rows(plan, threads);
  }
  counted.threads = started.load() - before;
  return counted;
}

TEST(commands_threads, TheCounterSeesTheThreadsOfALargeRowSet) {
  const Plan plan = plan_of(Question::lines, {"1%"}, {"1:2000:1"});
  ASSERT_GE(plan.estimated_passes(), commands::kSharedPasses);
  EXPECT_GT(counted_rows(plan, 4, false).threads, 0u);
}

// A row set whose work is too small to share is computed on the calling thread, however many
// threads are asked for, gathered or streamed.
TEST(commands_threads, ASmallRowSetStartsNoThread) {
  commands::ModelArguments retries;
  retries.values["recall"] = "0.5";
  const Plan plans[] = {
      plan_of(Question::loss, {"10"}, {"10"}),
      plan_of(Question::lines, {"0.01"}, {"100"}),
      plan_of(Question::load, {"10"}, {"1%"}),
      plan_of(Question::loss, {"1:20:1"}, {"1:10:1"}),
      plan_of(Question::lines, {"0.01"}, {"10"}, retries),
  };
  for (const Plan& plan : plans) {
    ASSERT_LT(plan.estimated_passes(), commands::kSharedPasses);
    const commands::Table one = commands::compute_rows(plan, 1);
    for (const bool streamed : {false, true}) {
      for (const unsigned threads : {1u, 16u, 1024u}) {
        const Counted counted = counted_rows(plan, threads, streamed);
        EXPECT_EQ(counted.threads, 0u) << threads << " threads, streamed " << streamed;
        EXPECT_EQ(counted.table.rows, one.rows);
      }
    }
  }
}

// A large row set of a few rows, each a long search or a long recurrence, is shared by no more
// workers than it has rows; gathered on one thread, it is computed by the calling thread.
TEST(commands_threads, ALargeRowSetStartsNoMoreWorkersThanRows) {
  const Plan plans[] = {
      plan_of(Question::lines, {"1%"}, {"100000", "200000", "300000"}),
      plan_of(Question::loss, {"1000000"}, {"10", "20", "30"}),
      plan_of(Question::load, {"20000"}, {"1%", "2%", "5%"}),
  };
  for (const Plan& plan : plans) {
    ASSERT_GE(plan.estimated_passes(), commands::kSharedPasses);
    const Counted one = counted_rows(plan, 1, false);
    EXPECT_EQ(one.threads, 0u) << "gathered on one thread";
    for (const bool streamed : {false, true}) {
      const Counted many = counted_rows(plan, 64, streamed);
      EXPECT_GT(many.threads, 0u);
      // A `loss` set starts its recurrences, one a load, then the writing of its rows, one chunk.
      EXPECT_LE(many.threads, plan.question() == Question::loss ? 4u : 3u);
      EXPECT_EQ(many.table.rows, one.table.rows);
    }
  }
}

}  // namespace
