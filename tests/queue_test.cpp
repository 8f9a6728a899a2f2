// Calls that wait (Erlang C): the published example, answers held to a reference in decimal
// arithmetic at 60 digits, and the rows without an answer.
#include "erlang/queue.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "models_test.h"

namespace {

using namespace model_tests;
using namespace numbers;

Queue queue_of(const char* holding, const char* within) {
  Queue queue;
  if (holding != nullptr) queue.holding = read(holding);
  if (within != nullptr) queue.within = read(within);
  return queue;
}

// 10 E (200 calls of 180 s in the busy hour): 14 lines make 80% of the calls wait at most 20 s,
// 13 do not.
TEST(queue_model, PublishedExample) {
  const Queue model = queue_of("180", "20");
  const QueueAnswer on14 = queue_loss(model, 14, read("10"));
  EXPECT_EQ(significant(on14.waiting, 6), " 1.74132E-01");
  EXPECT_EQ(significant(on14.service_level, 6), " 8.88350E-01");
  EXPECT_EQ(significant(on14.mean_wait, 6), " 7.83594E+00");
  EXPECT_EQ(significant(on14.mean_wait_waiting, 6), " 4.50000E+01");
  EXPECT_EQ(significant(queue_loss(model, 13, read("10")).service_level, 6), " 7.95595E-01");
  EXPECT_EQ(queue_lines(model, read("0.8"), read("10")).row.lines, 14);
  // Without a holding time the waits are in holding times: 7.83594 s / 180 s.
  EXPECT_EQ(significant(queue_loss(Queue{}, 14, read("10")).mean_wait, 6), " 4.35330E-02");
}

enum class Question { lines, loss, load };

struct ReferenceRow {
  Question question;
  const char* holding;  // h, or none: the waits in holding times
  const char* within;   // T, or none: the target is the probability of waiting
  const char* first;    // the target (lines) or the lines (loss, load)
  const char* second;   // the load (lines, loss) or the target (load)
  std::int32_t lines;   // found or given
  const char* load;     // found by the load question, as its five-digit text
  const char* blocking;
  const char* waiting;
  const char* mean_wait;
  const char* mean_wait_waiting;
  const char* service_level;  // with within
};

TEST(queue_model, AnswersHoldToTheReference) {
  const ReferenceRow rows[] = {
#include "queue_reference.inc"
  };
  for (const ReferenceRow& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << static_cast<int>(row.question) << " " << (row.holding ? row.holding : "-")
                 << " " << (row.within ? row.within : "-") << " " << row.first << " "
                 << row.second);
    const Queue model = queue_of(row.holding, row.within);
    QueueAnswer answer;
    switch (row.question) {
      case Question::lines:
        answer = queue_lines(model, read(row.first), read(row.second));
        break;
      case Question::loss:
        answer = queue_loss(model, std::stoi(row.first), read(row.second));
        break;
      case Question::load:
        answer = queue_load(model, std::stoi(row.first), read(row.second));
        EXPECT_EQ(answer.row.load, read(row.load));
        break;
    }
    ASSERT_TRUE(answer.row.answered());
    EXPECT_EQ(answer.row.lines, row.lines);
    EXPECT_EQ(significant(answer.row.blocking, 6), row.blocking);
    EXPECT_EQ(significant(answer.waiting, 6), row.waiting);
    EXPECT_EQ(significant(answer.mean_wait, 6), row.mean_wait);
    EXPECT_EQ(significant(answer.mean_wait_waiting, 6), row.mean_wait_waiting);
    if (row.service_level != nullptr) {
      EXPECT_EQ(significant(answer.service_level, 6), row.service_level);
    }
  }
}

TEST(queue_model, RowsWithoutAnAnswerSayWhy) {
  const struct {
    const char* what;
    QueueAnswer answer;
    ModelReason reason;
  } rows[] = {
      {"a load of the lines", queue_loss(Queue{}, 10, read("10")), ModelReason::overloaded},
      {"a load above them", queue_loss(Queue{}, 10, read("12.5")), ModelReason::overloaded},
      {"a load past the most lines", queue_lines(Queue{}, read("0.1"), read("2E6")),
       ModelReason::too_many_lines},
      {"a mean wait past the largest REAL", queue_loss(queue_of("1E38", nullptr), 10, read("9.5")),
       ModelReason::overflow},
      {"a target met by no load", queue_load(Queue{}, 1, read("1E-36")), ModelReason::no_load},
      {"a holding time of 0", queue_loss(queue_of("0", nullptr), 10, read("5")),
       ModelReason::out_of_range},
      {"a negative T", queue_loss(queue_of("180", "-1"), 10, read("5")), ModelReason::out_of_range},
      {"a target of 1", queue_lines(Queue{}, read("1"), read("5")), ModelReason::out_of_range},
  };
  for (const auto& row : rows) EXPECT_EQ(row.answer.row.reason, row.reason) << row.what;
}

// The load is below the lines however near: every call is answered at once past some count, and
// a T so long that (N - A) T passes the largest REAL leaves no call waiting longer.
TEST(queue_model, ServiceLevelReachesOneAtItsEnds) {
  EXPECT_EQ(queue_loss(queue_of("1", "1E38"), 10, read("9.99")).service_level, read("1"));
  EXPECT_EQ(queue_loss(queue_of("1", "0"), 14, read("10")).service_level,
            *REALADD(read("1"), real_neg(queue_loss(Queue{}, 14, read("10")).waiting)));
  EXPECT_EQ(queue_lines(Queue{}, read("0.5"), read("0")).row.lines, 1);
}

}  // namespace
