// One pass of the loss recurrence, E(V) = A*E(V-1) / (V + A*E(V-1)), for the searches' own domain,
// bit for bit the pass that mul_fields, int_fields, add_fields and div_fields give.
//
// What it assumes, so that only one arm of each operation can occur:
// - EV is positive and nonzero (in a search it lies in (0, 1]), the load positive and nonzero, V
//   from 1 up, a 32-bit count: the product and V are both positive, so the only sum is the one of
//   equal signs and it is never below the product. So the quotient's exponent stays at or below
//   129, and with V below 2^32 the sum's exponent stays below 256: neither overflows.
// - Each normalization (product one step left, which addend is the larger, carry out of the sum,
//   quotient of 41 or 42 bits) changes only where a value crosses a power of two, so it is a
//   branch that the processor predicts; in each arm the exponents differ by a constant and only
//   the significands stay on the chain from one pass to the next.
//
// The cases that leave it: the pass is not taken, EV is left as it was, and the caller runs the
// same pass with the plain operations, which give its result, fault code and fault location:
// - a load of zero or below (every pass), an EV of zero or below, V = 0;
// - an EV with a short significand while the load's is not (EV = 1 in the first pass): the
//   product then takes EV as its short operand;
// - a product whose exponent leaves 1..255 (underflow to zero, or the fault 205);
// - a product that rounds up to the next power of two;
// - a quotient that underflows to zero.
#pragma once

#include <bit>
#include <cstdint>

#include "numbers/realops.h"

namespace erlang {

// How the product with the load is formed: the full product, the short-operand rule (the load's
// lowest 24 significand bits are 0), or that rule with H mod 256 = 0, where it drops nothing.
enum class ProductRule { full, short_operand, short_whole };

// The load taken apart once per search.
struct FastLoad {
  bool usable = false;  // positive and nonzero: otherwise every pass is left to the plain one
  ProductRule rule = ProductRule::full;
  std::uint64_t high = 0;      // the short significand's upper 16 bits, H
  std::uint64_t high_low = 0;  // H mod 256, the part of H that the rule leaves out of T_lo's term
  std::uint64_t shifted = 0;   // the significand moved to the top of 64 bits, for the full product
  int exponent = 0;            // the load's exponent less the product's bias of 128
};

// The load's parts for the fast pass, once per search; a load of zero or below gives one whose
// every pass is left to the plain operations.
inline FastLoad prepare_load(numbers::fields::Fields load) {
  FastLoad prepared;
  if (numbers::fields::is_zero(load) || load.negative) return prepared;
  prepared.usable = true;
  prepared.high = load.m >> 24;
  prepared.high_low = prepared.high & 0xFF;
  if (numbers::fields::is_short(load))
    prepared.rule = prepared.high_low == 0 ? ProductRule::short_whole : ProductRule::short_operand;
  prepared.shifted = load.m << 24;
  prepared.exponent = load.exponent - 128;
  return prepared;
}

namespace detail {

using numbers::fields::Fields;

inline constexpr std::uint64_t kSignificandLimit = std::uint64_t{1} << 40;
inline constexpr int kFarApart = 40;  // an addend this many powers of two below leaves the sum

// The position of the highest set bit of v > 0. Without LZCNT the x86 instruction for it, BSR,
// leaves its destination as it was for a zero source, so the processor has it wait for that
// register's last value, which in a search is the previous pass's result: starting the
// destination from v itself keeps V's fields off the chain.
[[gnu::always_inline]] inline int highest_bit(std::uint32_t v) {
#if defined(__x86_64__) && !defined(__LZCNT__)
  std::uint32_t top;
  asm("bsrl %1, %0" : "=r"(top) : "rm"(v), "0"(v));
  return static_cast<int>(top);
#else
  return 31 - std::countl_zero(v);
#endif
}

// v itself, hidden from the compiler's rewriting: a rounding constant made of two parts is
// otherwise added as two, the first shared with another sum, which puts one more addition on the
// chain.
[[gnu::always_inline]] inline std::uint64_t opaque(std::uint64_t v) {
  asm("" : "+r"(v));
  return v;
}

// (high * 2^64 + low) div divisor, for a quotient below 2^64.
[[gnu::always_inline]] inline std::uint64_t divide_wide(std::uint64_t high, std::uint64_t low,
                                                        std::uint64_t divisor) {
#if defined(__x86_64__)
  std::uint64_t quotient;
  std::uint64_t remainder;
  asm("divq %4" : "=a"(quotient), "=d"(remainder) : "a"(low), "d"(high), "rm"(divisor));
  return quotient;
#else
  return static_cast<std::uint64_t>((numbers::fields::u128{high} << 64 | low) / divisor);
#endif
}

// E(V) = product / sum from their significands, diff being the product's exponent less the sum's.
// The quotient Q = (mp * 2^41) div ms has 42 bits when mp >= ms, else 41, and W is Q * 64 or
// Q * 128; plus 128 with the guard byte dropped, that is (Q + 2) div 4 or (Q + 1) div 2, which
// one division gives at once: (mp * 2^40 + ms) div (2 ms), or (mp * 2^41 + ms) div (2 ms). So
// nothing but the division lies between the sum and the next pass's product. It cannot carry to
// the next power of two, and as the sum is never below the product the exponent stays at or
// below 129.
[[gnu::always_inline]] inline bool divide(Fields& ev, std::uint64_t mp, std::uint64_t ms,
                                          int diff) {
  if (mp >= ms) {
    if (diff + 129 <= 0) [[unlikely]]
      return false;
    ev.m = divide_wide(mp >> 24, (mp << 40) + ms, ms + ms);
    ev.exponent = diff + 129;
    return true;
  }
  if (diff + 128 <= 0) [[unlikely]]
    return false;
  ev.m = divide_wide(mp >> 23, (mp << 41) + ms, ms + ms);
  ev.exponent = diff + 128;
  return true;
}

// The quotient by the sum of the larger addend's significand large and the smaller one's aligned
// part: shifted right by its distance d with the bits below the guard byte dropped, which comes
// to its value / 2^d rounded half up, rounded_small, or cut, small_cut. A sum that reaches 2^40
// has either carried out of the 40 bits, which halves it with its lowest bit dropped before the
// rounding, or rounded up to 2^40 from large + small_cut = 2^40 - 1: either way it is
// (large + small_cut + 1) / 2 cut, one power of two up, and below 2^40, so it rounds no further.
[[gnu::always_inline]] inline bool divide_by_sum(Fields& ev, std::uint64_t mp, std::uint64_t large,
                                                 std::uint64_t small_cut,
                                                 std::uint64_t rounded_small, int diff) {
  const std::uint64_t ms = large + rounded_small;
  if (ms < kSignificandLimit) return divide(ev, mp, ms, diff);
  return divide(ev, mp, (large + small_cut + 1) >> 1, diff - 1);
}

// The rest of the pass from the product's W scaled by 2^kScale, x, and its exponent ep. kRest is
// 8 for a W with bit 47 set and 7 for one that goes one step left, since 2W + 128 with eight bits
// dropped is W + 64 with seven: the product's significand is (x + half) >> shift. Every later
// shift of the product's significand starts from x too, so that its rounding and the alignment's
// take one addition and one shift. V has significand mv and exponent ev_v.
template <int kScale, int kRest>
[[gnu::always_inline]] inline bool pass_after_product(Fields& ev, std::uint64_t x, int ep,
                                                      std::uint64_t mv, int ev_v) {
  constexpr int kShift = kRest + kScale;
  constexpr std::uint64_t kHalf = std::uint64_t{1} << (kShift - 1);
  const std::uint64_t mp = (x + kHalf) >> kShift;
  // One branch for both: neither is met in a search but where its values leave the domain.
  if ((mp >= kSignificandLimit) | (static_cast<unsigned>(ep - 1) > 254u)) [[unlikely]]
    return false;
  if (ep < ev_v) {
    // V is the larger addend, as soon as it passes the product:
    // (mp + 2^(d-1)) >> d = (x + half + 2^(shift+d-1)) >> (shift + d).
    const int d = ev_v - ep;
    if (d >= kFarApart) [[unlikely]]
      return divide(ev, mp, mv, ep - ev_v);
    const int s = kShift + d;
    const std::uint64_t bias = opaque(kHalf + (std::uint64_t{1} << (s - 1)));
    return divide_by_sum(ev, mp, mv, (x + kHalf) >> s, (x + bias) >> s, ep - ev_v);
  }
  // The product the larger addend, or as large: V's part is prepared off the chain.
  const int d = ep - ev_v;
  if (d >= kFarApart) [[unlikely]]
    return divide(ev, mp, mp, 0);
  const std::uint64_t rounded_v = (mv + ((std::uint64_t{1} << d) >> 1)) >> d;
  return divide_by_sum(ev, mp, mp, mv >> d, rounded_v, 0);
}

// The pass for the load's product rule. By the short-operand rule, with T = EV's significand,
// 256 W = H * T - (H mod 256) * T_lo exactly: the full product less the part that the rule leaves
// out of the last partial product, none when H mod 256 is 0 (as for every integer load to 255,
// 10 or 1000). The full product is the upper 64 bits of (T * 2^8) * (M * 2^24).
template <ProductRule kRule>
[[gnu::always_inline]] inline bool pass_for_load(Fields& ev, const FastLoad& load,
                                                 std::uint32_t v) {
  const std::uint64_t t = ev.m;
  if (kRule == ProductRule::full && (t & 0xFFFFFF) == 0) [[unlikely]]
    return false;
  constexpr int kScale = kRule == ProductRule::full ? 0 : 8;
  std::uint64_t x;
  if constexpr (kRule == ProductRule::full) {
    x = static_cast<std::uint64_t>(numbers::fields::u128{t << 8} * load.shifted >> 64);
  } else if constexpr (kRule == ProductRule::short_operand) {
    x = load.high * t - load.high_low * (t & 0xFF);
  } else {
    x = load.high * t;
  }
  // V's fields, off the chain: its highest set bit moved to bit 39.
  const int v_top = highest_bit(v);
  const std::uint64_t mv = std::uint64_t{v} << (39 - v_top);
  const int ev_v = 129 + v_top;
  const int ep = ev.exponent + load.exponent;
  if (x & (numbers::fields::kWTop << kScale))
    return pass_after_product<kScale, 8>(ev, x, ep, mv, ev_v);
  return pass_after_product<kScale, 7>(ev, x, ep - 1, mv, ev_v);
}

}  // namespace detail

// E(V) from EV = E(V-1) for the prepared load, in place. False, with EV unchanged, for every case
// above that the plain pass must take.
[[gnu::always_inline]] inline bool fast_pass(numbers::fields::Fields& ev, const FastLoad& load,
                                             std::uint32_t v) {
  if (!load.usable || ev.exponent == 0 || ev.negative || v == 0) [[unlikely]]
    return false;
  using detail::pass_for_load;
  switch (load.rule) {
    case ProductRule::short_whole:
      return pass_for_load<ProductRule::short_whole>(ev, load, v);
    case ProductRule::short_operand:
      return pass_for_load<ProductRule::short_operand>(ev, load, v);
    case ProductRule::full:
      break;
  }
  return pass_for_load<ProductRule::full>(ev, load, v);
}

}  // namespace erlang
