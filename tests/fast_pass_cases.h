// Cases for comparing the fast pass with the plain operations, shared by its test and by the
// tool that runs 10^8 of them: the plain pass, the cases the fast pass may leave, and random
// values of the shapes that matter.
#pragma once

#include <cstdint>
#include <random>
#include <sstream>
#include <string>

#include "numbers/realops.h"

using namespace erlang;

namespace fastpass_cases {

using namespace numbers::fields;

inline constexpr Fields kOne{kHiddenBit, 129, false};
inline constexpr std::uint64_t kTop = kHiddenBit << 1;  // one past the largest significand

inline bool same(Fields x, Fields y) {
  return x.m == y.m && x.exponent == y.exponent && x.negative == y.negative;
}

// The pass as the plain operations give it. A fault (an overflow, or a sum of zero to divide by)
// ends it: nothing after it is formed.
struct PlainPass {
  Fields product{}, sum{}, loss{};
  bool faults = false;
};

inline PlainPass plain_pass(Fields ev, Fields load, std::uint32_t v) {
  PlainPass pass;
  pass.product = mul_fields(ev, load);
  pass.faults = is_overflow(pass.product);
  if (pass.faults) return pass;
  pass.sum = add_fields(int_fields(static_cast<std::int32_t>(v)), pass.product);
  pass.faults = is_overflow(pass.sum) || is_zero(pass.sum);  // 205, or 200 for a zero divisor
  if (pass.faults) return pass;
  pass.loss = div_fields(pass.product, pass.sum);
  return pass;
}

// Whether the plain pass shows one of the cases that the fast pass may leave to it: a load, EV
// or V out of its domain, a short EV with a load that is not short, a product out of range or
// rounded up to a power of two (which leaves a significand of exactly 2^39), a quotient of zero.
inline bool may_leave(Fields ev, Fields load, std::uint32_t v, const PlainPass& pass) {
  if (is_zero(load) || load.negative || is_zero(ev) || ev.negative || v == 0) return true;
  if (is_short(ev) && !is_short(load)) return true;
  if (pass.faults || is_zero(pass.product) || pass.product.m == kHiddenBit) return true;
  return is_zero(pass.loss);
}

// The fields of one case, for a failure's message.
inline std::string describe(Fields ev, Fields load, std::uint32_t v) {
  std::ostringstream text;
  text << std::hex << "EV M " << ev.m << " e " << std::dec << ev.exponent
       << (ev.negative ? " negative" : "") << ", load M " << std::hex << load.m << " e " << std::dec
       << load.exponent << (load.negative ? " negative" : "") << ", V " << v;
  return text.str();
}

// Random values of the shapes that matter.
class Draw {
 public:
  explicit Draw(std::uint64_t seed) : bits_(seed) {}

  std::uint64_t below(std::uint64_t n) { return bits_() % n; }

  // Any significand, a short one, or one next to a power of two.
  std::uint64_t significand() {
    switch (below(5)) {
      case 0:
        return (kHiddenBit | (bits_() & kFractionMask)) & ~std::uint64_t{0xFFFFFF};
      case 1:
        return kHiddenBit + below(256);
      case 2:
        return kTop - 1 - below(256);
      default:
        return kHiddenBit | (bits_() & kFractionMask);
    }
  }

  // EV in (0, 1]: 1 itself, a tiny value, or anything from 2^-128 up.
  Fields loss() {
    switch (below(8)) {
      case 0:
        return kOne;
      case 1:
        return {significand(), 1 + static_cast<int>(below(16)), false};
      case 2:
      case 3:
        return {significand(), 1 + static_cast<int>(below(128)), false};
      default:
        return {significand(), 90 + static_cast<int>(below(39)), false};
    }
  }

  // A load from about 0.001 to 10^6: whole, in hundredths, short, or any; now and then one up to
  // the largest value, whose products pass V by far.
  Fields load() {
    switch (below(9)) {
      case 8:
        return {significand(), 150 + static_cast<int>(below(106)), false};
      case 0:
        return int_fields(1 + static_cast<std::int32_t>(below(1000000)));
      case 1:
        return div_fields(int_fields(1 + static_cast<std::int32_t>(below(100000000))),
                          int_fields(100));
      case 2:
        return {significand() & ~std::uint64_t{0xFFFFFF}, 119 + static_cast<int>(below(31)), false};
      default:
        return {significand(), 119 + static_cast<int>(below(31)), false};
    }
  }

  // V up to 1,000,000, with the short searches' small counts more often.
  std::uint32_t count() {
    switch (below(3)) {
      case 0:
        return 1 + static_cast<std::uint32_t>(below(100));
      case 1:
        return 1 + static_cast<std::uint32_t>(below(32767));
      default:
        return 1 + static_cast<std::uint32_t>(below(1000000));
    }
  }

 private:
  std::mt19937_64 bits_;
};

}  // namespace fastpass_cases
