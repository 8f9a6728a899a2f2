// REALADD in its two forms; the arithmetic is ADDFIELDS.
#include "numbers/realops.h"

using namespace realfields;

// x + y; empty on overflow. A zero operand gives the other one back byte for byte.
std::optional<REAL> REALADD(REAL x, REAL y) {
  if (y.iszero()) return x;
  if (x.iszero()) return y;
  return RESULTOF(ADDFIELDS(FIELDSOF(x), FIELDSOF(y)));
}

// x + y; an overflow ends the process with code 205 at the caller's location.
REAL REALADD(REAL x, REAL y, CODELOC at) {
  if (y.iszero()) return x;
  if (x.iszero()) return y;
  return REALOF(TRAPOVERFLOW(ADDFIELDS(FIELDSOF(x), FIELDSOF(y)), at));
}
