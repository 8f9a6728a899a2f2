// The fast pass of the loss recurrence against the plain operations, field for field: random
// passes across the searches' domain, the edges of the format, the cases it must leave to the
// plain pass, and whole searches pass for pass.
#include "erlang/fast_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "erlang/erlang.h"
#include "numbers/realops.h"
#include "tests/fast_pass_cases.h"

using namespace erlang;

namespace {

using namespace numbers::fields;
using namespace fastpass_cases;

::testing::AssertionResult same_fields(Fields x, Fields y) {
  if (same(x, y)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << std::hex << "M " << x.m << " e " << std::dec << x.exponent
         << (x.negative ? " negative" : "") << ", plain: " << std::hex << "M " << y.m << " e "
         << std::dec << y.exponent << (y.negative ? " negative" : "");
}

// Runs the fast pass on one case and checks it against the plain pass: the same fields when it
// takes the pass, EV unchanged and a case it may leave when it does not, and never a pass whose
// plain form faults. Returns whether it took the pass.
bool check_pass(Fields ev, Fields load, std::uint32_t v) {
  const PlainPass pass = plain_pass(ev, load, v);
  Fields fast = ev;
  const bool taken = fast_pass(fast, prepare_load(load), v);
  if (!taken) {
    EXPECT_TRUE(same_fields(fast, ev)) << "left, but EV changed: " << describe(ev, load, v);
    EXPECT_TRUE(may_leave(ev, load, v, pass))
        << "left a pass that it covers: " << describe(ev, load, v);
    return false;
  }
  EXPECT_FALSE(pass.faults) << "took a pass whose plain form faults: " << describe(ev, load, v);
  EXPECT_TRUE(same_fields(fast, pass.loss)) << describe(ev, load, v);
  return true;
}

TEST(fast_pass, MatchesPlainOnRandomPasses) {
  Draw draw(20240611);
  for (int i = 0; i < 200000 && !::testing::Test::HasFailure(); ++i) {
    const Fields ev = draw.loss();
    const Fields load = draw.load();
    check_pass(ev, load, draw.count());
  }
}

TEST(fast_pass, MatchesPlainOnTheEdges) {
  const std::uint64_t significands[] = {
      kHiddenBit,
      kHiddenBit + 1,
      kHiddenBit + (1 << 24),
      kTop - (1 << 24),
      kTop - 2,
      kTop - 1,
      std::uint64_t{0xE290} << 24,  // 29000, short
      std::uint64_t{0xA000} << 24,  // 10, short with nothing dropped
  };
  const int exponents[] = {1, 2, 100, 127, 128, 129, 130, 150, 254, 255};
  std::vector<Fields> values{kZeroFields, {kHiddenBit, 129, true}};
  for (std::uint64_t m : significands)
    for (int e : exponents) values.push_back({m, e, false});
  const std::uint32_t counts[] = {0,     1,     2,     255,     256,       32767,
                                  32768, 65535, 65536, 1000000, 2147483647};
  for (const Fields& ev : values)
    for (const Fields& load : values)
      for (std::uint32_t v : counts) {
        check_pass(ev, load, v);
        if (::testing::Test::HasFailure()) return;
      }
}

// Each case the fast pass leaves, and the arms next to them that it takes.
TEST(fast_pass, LeavesTheNamedCases) {
  const Fields below_one{kTop - 1, 128, false};  // 1 - 2^-40
  const Fields load_29000_3 = div_fields(int_fields(290003), int_fields(10));
  struct {
    const char* what;
    Fields ev, load;
    std::uint32_t v;
    bool taken;
  } const rows[] = {
      {"load 0", kOne, kZeroFields, 1, false},
      {"negative load", kOne, {kHiddenBit, 129, true}, 1, false},
      {"EV 0", kZeroFields, int_fields(10), 5, false},
      {"negative EV", {kHiddenBit, 128, true}, int_fields(10), 5, false},
      {"V 0", kOne, int_fields(10), 0, false},
      {"EV 1 by a load that is not short", kOne, load_29000_3, 1, false},
      {"EV 1 by a short load", kOne, int_fields(29000), 1, true},
      {"EV 1 by a short load that drops nothing", kOne, int_fields(10), 1, true},
      {"product underflows", {kHiddenBit + 5, 1, false}, {kHiddenBit + 3, 119, false}, 1, false},
      {"product overflows", {kHiddenBit + 5, 255, false}, {kHiddenBit + 3, 150, false}, 1, false},
      {"product rounds up to a power of two",
       {kTop - 2, 128, false},
       {kHiddenBit + 1, 129, false},
       1,
       false},
      {"sum rounds up to a power of two", below_one, kOne, 1, true},
      {"sum carries out of its 40 bits", kOne, kOne, 1, true},
      {"V 40 powers of two above the product",
       {kHiddenBit + 7, 88, false},
       int_fields(10),
       1000,
       true},
      {"product 40 powers of two above V",
       {kHiddenBit + 7, 128, false},
       {kHiddenBit + 3, 200, false},
       1,
       true},
      {"quotient underflows",
       {kHiddenBit + 7, 20, false},
       {kHiddenBit + 3, 119, false},
       1000000,
       false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(check_pass(row.ev, row.load, row.v), row.taken);
  }
}

// E(1) to E(passes) for the load by the plain passes.
std::vector<Fields> plain_losses(Fields load, std::uint32_t passes) {
  std::vector<Fields> losses;
  Fields ev = kOne;
  for (std::uint32_t v = 1; v <= passes; ++v) {
    ev = plain_pass(ev, load, v).loss;
    losses.push_back(ev);
  }
  return losses;
}

// The loads of the whole-search comparisons: tiny, whole and not, short or not, and huge.
std::vector<Fields> search_loads() {
  return {
      kZeroFields,
      {kHiddenBit, 1, false},                             // 2^-128
      div_fields(int_fields(1), int_fields(1000)),        // 0.001
      div_fields(int_fields(1), int_fields(2)),           // 0.5
      kOne,                                               //
      int_fields(10),                                     //
      int_fields(1000),                                   //
      div_fields(int_fields(2000001), int_fields(2000)),  // 1000.0005, not short
      int_fields(29000),                                  //
      div_fields(int_fields(58001), int_fields(2)),       // 29000.5
      div_fields(int_fields(290003), int_fields(10)),     // 29000.3, not short
      int_fields(1000000),                                //
      mul_fields(int_fields(1000000), int_fields(1000000)),
      {kTop - 1, 255, false},  // the largest value
  };
}

// Pass for pass, as the searches run it: the fast pass where it takes the pass, else the plain.
TEST(fast_pass, WholeSearchesPassForPass) {
  for (const Fields& load : search_loads()) {
    const FastLoad prepared = prepare_load(load);
    const std::vector<Fields> plain = plain_losses(load, 32767);
    Fields ev = kOne;
    for (std::uint32_t v = 1; v <= plain.size(); ++v) {
      if (!fast_pass(ev, prepared, v)) ev = plain_pass(ev, load, v).loss;
      if (!same(ev, plain[v - 1])) {
        ADD_FAILURE() << "load M " << std::hex << load.m << " e " << std::dec << load.exponent
                      << ", V " << v << ": " << same_fields(ev, plain[v - 1]).message();
        break;
      }
    }
  }
}

// The wider searches go on to a million lines: loads that need that many.
TEST(fast_pass, MillionPassesForPass) {
  for (std::int32_t a : {500000, 999999}) {
    const Fields load = int_fields(a);
    const FastLoad prepared = prepare_load(load);
    Fields fast = kOne;
    Fields plain = kOne;
    for (std::uint32_t v = 1; v <= 1000000; ++v) {
      if (!fast_pass(fast, prepared, v)) fast = plain_pass(fast, load, v).loss;
      plain = plain_pass(plain, load, v).loss;
      if (!same(fast, plain)) {
        ADD_FAILURE() << "load " << a << ", V " << v << ": " << same_fields(fast, plain).message();
        break;
      }
    }
  }
}

// ERLANGLINES gives the first count whose plain loss is below P, over a grid of losses and loads;
// loss 0 runs all 32767 passes.
TEST(fast_pass, SearchesGiveThePlainAnswers) {
  const Fields losses[] = {
      kZeroFields,
      div_fields(int_fields(1), mul_fields(int_fields(1000000), int_fields(1000000))),
      div_fields(int_fields(1), int_fields(1000000)),
      div_fields(int_fields(1), int_fields(1000)),
      div_fields(int_fields(1), int_fields(100)),
      div_fields(int_fields(1), int_fields(10)),
      div_fields(int_fields(1), int_fields(2)),
      kOne,
      int_fields(2),
  };
  for (const Fields& load : search_loads()) {
    const std::vector<Fields> plain = plain_losses(load, 32767);
    for (const Fields& loss : losses) {
      std::size_t count = 0;
      while (count < plain.size() && cmp_fields(plain[count], loss) >= 0) ++count;
      const bool found = count < plain.size();
      const std::size_t last = found ? count : plain.size() - 1;
      const ErlangResult result = ERLANGLINES(real_of(loss), real_of(load));
      SCOPED_TRACE(::testing::Message()
                   << "load M " << std::hex << load.m << " e " << std::dec << load.exponent
                   << ", loss M " << std::hex << loss.m << " e " << std::dec << loss.exponent);
      EXPECT_EQ(result.found, found);
      EXPECT_EQ(result.V, static_cast<std::int16_t>(last + 1));
      EXPECT_EQ(result.EV, real_of(plain[last]));
    }
  }
}

}  // namespace
