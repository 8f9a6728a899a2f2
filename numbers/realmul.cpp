// REALMUL in its two forms; the arithmetic, with the rule for a short operand, is MULFIELDS.
#include "numbers/realops.h"

using namespace realfields;

// x * y; empty on overflow.
std::optional<REAL> REALMUL(REAL x, REAL y) {
  return RESULTOF(MULFIELDS(FIELDSOF(x), FIELDSOF(y)));
}

// x * y; an overflow ends the process with code 205 at the caller's location.
REAL REALMUL(REAL x, REAL y, CODELOC at) {
  return REALOF(TRAPOVERFLOW(MULFIELDS(FIELDSOF(x), FIELDSOF(y)), at));
}
