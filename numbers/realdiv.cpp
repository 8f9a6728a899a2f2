// REALDIV in its two forms; the arithmetic is DIVFIELDS.
#include "numbers/realops.h"

using namespace realfields;

// x / y; empty on overflow. A zero divisor has no quotient either, so it is reported the same way.
std::optional<REAL> REALDIV(REAL x, REAL y) {
  if (y.iszero()) return std::nullopt;
  return RESULTOF(DIVFIELDS(FIELDSOF(x), FIELDSOF(y)));
}

// x / y; a zero divisor (tested first, also against a zero dividend) ends the process with code
// 200, an overflow with 205, both at the caller's location.
REAL REALDIV(REAL x, REAL y, CODELOC at) {
  return REALOF(DIVFIELDS(FIELDSOF(x), FIELDSOF(y), at));
}
