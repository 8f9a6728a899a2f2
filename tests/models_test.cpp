// The retries and finite-sources models: the published examples, answers held to a reference in
// decimal arithmetic at 60 digits, plain Erlang B without retries, an exact small case, and the
// rows that have no answer.
#include "erlang/models.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "erlang/erlang.h"
#include "erlang/root_search.h"
#include "models_test.h"
#include "numbers/numtext.h"

namespace {

using namespace model_tests;
using namespace numbers;

__extension__ typedef unsigned __int128 u128;

// E(count) for load, the recurrence written out with the plain public forms.
REAL plain_loss(REAL load, std::int32_t count) {
  REAL e = read("1");
  for (std::int32_t v = 1; v <= count; ++v) {
    const REAL product = *REALMUL(e, load);
    e = *REALDIV(product, *REALADD(INTTOREAL(v), product));
  }
  return e;
}

// num / den, 0 < num < den, with six significant digits rounded half up, as REALTOTEXT writes.
std::string rational_six(std::uint64_t num, std::uint64_t den) {
  int k = 0;
  u128 scaled = num;
  while (scaled < den) {  // num / den = (scaled / den) * 10^k, the first factor from 1 to 10
    scaled *= 10;
    --k;
  }
  const auto rounded = static_cast<unsigned>((scaled * 200000 / den + 1) / 2);
  return std::string(" ")
      .append(std::to_string(rounded / 100000))
      .append(".")
      .append(std::to_string(rounded % 100000 + 100000).substr(1))
      .append("E-")
      .append(k > -10 ? "0" : "")
      .append(std::to_string(-k));
}

TEST(loss_models, PublishedExamples) {
  // 5.5 E at 3% with half of the blocked calls retrying need 11 lines; plain Erlang B: 10.
  const ModelAnswer half = retries_lines({read("0.5")}, read("0.03"), read("5.5"));
  EXPECT_EQ(half.lines, 11);
  EXPECT_EQ(retries_lines({read("0")}, read("0.03"), read("5.5")).lines, 10);
  EXPECT_EQ(ERLANGLINES(read("0.03"), read("5.5")).V, 10);
  // 1500 E offered to 1000 lines with 20% recall meet a blocking of 0.386.
  const ModelAnswer heavy = retries_loss({read("0.2")}, 1000, read("1500"));
  EXPECT_EQ(significant(heavy.blocking, 3), " 3.86E-01");
  EXPECT_EQ(significant(heavy.blocking, 6), " 3.85741E-01");
  // 250 sources offering 75 E need 88 lines at 1%.
  EXPECT_EQ(finite_sources_lines({250, false, false}, read("0.01"), read("75")).lines, 88);
  // 10 sources offering 2 E to 5 lines meet a call congestion of 0.0163500.
  const ModelAnswer few = finite_sources_loss({10, false, false}, 5, read("2"));
  EXPECT_EQ(significant(few.blocking, 6), " 1.63500E-02");
}

// A loss that the blocking at some count meets exactly is not below it: one line more. Each
// blocking at 1 line here is exactly 0.5 in REAL.
TEST(loss_models, ALossMetExactlyTakesOneLineMore) {
  const struct {
    AnyModel model;
    const char* load;
  } rows[] = {
      {retries("0.5"), "0.75"},          // a = 1: 1 * (1 - 0.5 * 1 / 2) = 0.75
      {retries("0"), "1"},               // plain Erlang B: E(1) = 1 / 2
      {sources(2, true, false), "1"},    // the other source's beta / (1 + beta)
      {sources(1, false, true), "0.5"},  // one source, busy half the time
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.model.finite << " " << row.load);
    ASSERT_EQ(loss_of(row.model, 1, read(row.load)).blocking, read("0.5"));
    EXPECT_EQ(lines_of(row.model, read("0.5"), read(row.load)).lines, 2);
  }
}

enum class Question { lines, loss, load };

struct ReferenceRow {
  AnyModel model;
  Question question;
  const char* first;   // the loss (lines, load) or the lines (loss)
  const char* second;  // the load (lines, loss) or the loss (load)
  std::int32_t lines;  // found or given
  const char* load;    // found by the load question, as its five-digit text
  const char* blocking;
  const char* offered;  // retries only
};

TEST(loss_models, AnswersHoldToTheReference) {
  const ReferenceRow rows[] = {
#include "models_reference.inc"
  };
  for (const ReferenceRow& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << (row.model.finite ? "sources " : "retries ") << static_cast<int>(row.question)
                 << " " << row.first << " " << row.second);
    ModelAnswer answer;
    switch (row.question) {
      case Question::lines:
        answer = lines_of(row.model, read(row.first), read(row.second));
        break;
      case Question::loss:
        answer = loss_of(row.model, std::stoi(row.first), read(row.second));
        break;
      case Question::load:
        answer = load_of(row.model, std::stoi(row.first), read(row.second));
        EXPECT_EQ(answer.load, read(row.load));
        break;
    }
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.lines, row.lines);
    EXPECT_EQ(significant(answer.blocking, 6), row.blocking);
    if (row.offered != nullptr) {
      EXPECT_EQ(significant(answer.offered, 6), row.offered);
    }
  }
}

// Without retries every count and blocking is plain Erlang B's, bit for bit.
TEST(loss_models, NoRetriesIsPlainErlangB) {
  const Retries none{read("0")};
  for (const char* loss : {"0.5", "0.1", "0.03", "0.01", "0.001", "1E-6"}) {
    for (const char* load : {"0", "0.5", "1", "2.5", "10", "37.3", "100", "999.9", "5000"}) {
      SCOPED_TRACE(::testing::Message() << loss << " " << load);
      const ErlangResult plain = ERLANGLINES(read(loss), read(load));
      const ModelAnswer lines = retries_lines(none, read(loss), read(load));
      EXPECT_EQ(lines.lines, plain.V);
      EXPECT_EQ(lines.blocking, plain.EV);
      EXPECT_EQ(lines.offered, read(load));
      for (const std::int32_t count : {std::int32_t{plain.V}, plain.V + 7}) {
        EXPECT_EQ(retries_loss(none, count, read(load)).blocking, plain_loss(read(load), count));
      }
    }
  }
  // The load question's examples of plain Erlang B: 15 lines at 0.01 take 8.1080 E, 1 line
  // takes 0.010101 E.
  EXPECT_EQ(retries_load(none, 15, read("0.01")).load, read("8.1080"));
  EXPECT_EQ(retries_load(none, 1, read("0.01")).load, read("0.010101"));
}

// beta = 1/5 (not a REAL), 5 lines, 10 sources: call congestion 63/8053, time congestion
// 42/3217, to the six printed digits; with the total traffic the same beta gives them too.
TEST(loss_models, CallAndTimeCongestionOfAnExactCase) {
  const REAL beta = *REALDIV(INTTOREAL(1), INTTOREAL(5));
  const ModelAnswer call = finite_sources_loss({10, true, false}, 5, beta);
  const ModelAnswer time = finite_sources_loss({10, true, true}, 5, beta);
  EXPECT_EQ(rational_six(63, 8053), " 7.82317E-03");
  EXPECT_EQ(significant(call.blocking, 6), rational_six(63, 8053));
  EXPECT_EQ(significant(time.blocking, 6), rational_six(42, 3217));
  // The total traffic of ten such sources: A = 10 beta / (1 + beta (1 - P)) = 80530 / 48255.
  const REAL total = *REALDIV(INTTOREAL(80530), INTTOREAL(48255));
  EXPECT_EQ(significant(finite_sources_loss({10, false, false}, 5, total).blocking, 6),
            rational_six(63, 8053));
  EXPECT_EQ(significant(finite_sources_loss({10, false, true}, 5, total).blocking, 6),
            rational_six(42, 3217));
}

// With the call congestion S lines never block; the time congestion is above 0 up to S lines
// and 0 beyond.
TEST(loss_models, WhereFiniteSourcesStopBlocking) {
  struct {
    bool per_idle_source, time_congestion;
    std::int32_t lines;
    bool blocks;
  } const rows[] = {
      {false, false, 4, true}, {false, false, 5, false}, {false, false, 9, false},
      {false, true, 5, true},  {false, true, 6, false},  {true, false, 4, true},
      {true, false, 5, false}, {true, true, 5, true},    {true, true, 6, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(::testing::Message() << row.per_idle_source << row.time_congestion << row.lines);
    const FiniteSources five{5, row.per_idle_source, row.time_congestion};
    const ModelAnswer answer = finite_sources_loss(five, row.lines, read("0.75"));
    ASSERT_TRUE(answer.answered());
    EXPECT_EQ(answer.blocking.iszero(), !row.blocks);
  }
  // One source alone never meets a busy line with its own call.
  EXPECT_EQ(finite_sources_lines({1, false, false}, read("1E-9"), read("0.9")).lines, 1);
  EXPECT_EQ(finite_sources_lines({1, false, true}, read("0.5"), read("0.9")).lines, 2);
}

TEST(loss_models, ZeroLoadNeedsOneLine) {
  for (const AnyModel& model :
       {retries("0.5"), sources(10, false, false), sources(10, true, true)}) {
    const ModelAnswer answer = lines_of(model, read("1E-9"), read("0"));
    EXPECT_EQ(answer.lines, 1);
    EXPECT_TRUE(answer.blocking.iszero());
  }
}

// Rows without an answer say why, and never fault.
TEST(loss_models, RowsWithoutAnAnswer) {
  EXPECT_EQ(retries_lines({read("0.5")}, read("0.01"), read("2E6")).reason,
            ModelReason::too_many_lines);
  EXPECT_EQ(retries_lines({read("0.5")}, read("0.01"), read("1E38")).reason,
            ModelReason::too_many_lines);
  // a = A0 / (1 - R B) passes the largest REAL.
  EXPECT_EQ(retries_loss({read("0.5")}, 10, read("1E38")).reason, ModelReason::overflow);
  EXPECT_TRUE(retries_loss({read("0.5")}, 10, read("1E37")).answered());
  // beta (S - 1) of one idle source passes the largest REAL.
  EXPECT_EQ(finite_sources_lines({100, true, false}, read("0.01"), read("1E37")).reason,
            ModelReason::overflow);
  EXPECT_EQ(finite_sources_loss({100, true, false}, 5, read("1E37")).reason, ModelReason::overflow);
  // Time congestion needs S + 1 lines at most, which for a million sources is one too many.
  EXPECT_EQ(finite_sources_lines({kMostSources, true, true}, read("0.5"), read("1E7")).reason,
            ModelReason::too_many_lines);
  // Lines that never block take every beta; with the total traffic, the load stays below S.
  EXPECT_EQ(finite_sources_load({10, true, false}, 10, read("0.01")).reason, ModelReason::any_load);
  EXPECT_EQ(finite_sources_load({10, true, true}, 11, read("0.01")).reason, ModelReason::any_load);
  EXPECT_TRUE(finite_sources_load({10, true, true}, 10, read("0.01")).answered());
  EXPECT_EQ(finite_sources_load({10, false, false}, 10, read("0.01")).load, read("9.9999"));
  EXPECT_EQ(finite_sources_load({1, false, true}, 2, read("0.01")).load, read("0.99999"));
  EXPECT_EQ(finite_sources_load({123456, false, false}, 200000, read("0.01")).load, read("123450"));
  // A loss this small leaves no five-digit load from 1.0000E-34 up to one line.
  EXPECT_EQ(retries_load({read("0.5")}, 1, read("1E-36")).reason, ModelReason::no_load);
}

// The root search on a residual that is linear and exact in REAL, r(x) = 4 (x - 1) - t between 1
// and 2, where neighbouring REALs are u = 2^-39 apart. With t = (4k + 1) u the root lies a quarter
// of u above 1 + k u, where r is -u, and r is 3u at the next REAL; with t = (4k + 3) u it lies
// three quarters above, and the residuals change places. Either way the end with the smaller
// residual is the answer.
TEST(root_search, ReturnsTheEndWithTheSmallerResidual) {
  const REAL u = REAL::from_bytes(0x81 - 39, 0, 0, 0, 0, 0);
  const auto times_u = [&](std::int32_t n) { return *REALMUL(INTTOREAL(n), u); };
  constexpr std::int32_t k = 100'000'000;
  const REAL below_root = *REALADD(kOne, times_u(k));
  const REAL above_root = *REALADD(below_root, u);
  for (const bool nearer_below : {true, false}) {
    const REAL t = times_u(4 * k + (nearer_below ? 1 : 3));
    const auto residual = [&](REAL x) { return minus(*REALMUL(minus(x, kOne), INTTOREAL(4)), t); };
    ASSERT_EQ(residual(below_root), times_u(nearer_below ? -1 : -3));
    ASSERT_EQ(residual(above_root), times_u(nearer_below ? 3 : 1));
    const Probe root = search_root({kOne, residual(kOne)}, {kTwo, residual(kTwo)}, residual);
    EXPECT_EQ(root.x, nearer_below ? below_root : above_root) << nearer_below;
    EXPECT_EQ(root.residual, residual(root.x)) << nearer_below;
  }
}

// Values outside the models' ranges get a reason of their own, never a fault: the recurrences
// would divide by zero at a load of -1.
TEST(loss_models, ValuesOutOfRange) {
  const REAL loss = read("0.01");
  const REAL load = read("5");
  const ModelAnswer answers[] = {
      retries_lines({read("1")}, loss, load),
      retries_lines({read("-0.1")}, loss, load),
      retries_lines({read("0.5")}, read("0"), load),
      retries_lines({read("0.5")}, read("1"), load),
      retries_lines({read("0.5")}, loss, read("-1")),
      retries_loss({read("0.5")}, 0, load),
      retries_loss({read("0.5")}, kMostModelLines + 1, load),
      retries_loss({read("0.5")}, 3, read("-1")),
      retries_load({read("0.5")}, 3, read("1.5")),
      finite_sources_lines({0, false, false}, loss, load),
      finite_sources_lines({kMostSources + 1, true, false}, loss, load),
      finite_sources_lines({5, false, false}, loss, read("5")),
      finite_sources_lines({5, false, true}, loss, read("7")),
      finite_sources_lines({5, true, false}, loss, read("-1")),
      finite_sources_loss({5, true, false}, -3, load),
      finite_sources_load({5, true, false}, 3, read("-0.01")),
  };
  for (const ModelAnswer& answer : answers) EXPECT_EQ(answer.reason, ModelReason::out_of_range);
  // Just below S the total traffic is in range.
  EXPECT_TRUE(finite_sources_lines({5, false, false}, loss, read("4.9999999")).answered());
}

}  // namespace
