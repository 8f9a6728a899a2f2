// REALDIV in its two forms; the arithmetic is div_fields.
#include "numbers/realops.h"

namespace numbers {

using namespace fields;

// x / y; empty on overflow. A zero divisor has no quotient either, so it is reported the same way.
std::optional<REAL> REALDIV(REAL x, REAL y) {
  if (y.iszero()) return std::nullopt;
  return result_of(div_fields(fields_of(x), fields_of(y)));
}

// x / y; a zero divisor (tested first, also against a zero dividend) ends the process with code
// 200, an overflow with 205, both at the caller's location.
REAL REALDIV(REAL x, REAL y, CodeLoc at) {
  return real_of(div_fields(fields_of(x), fields_of(y), at));
}

}  // namespace numbers
