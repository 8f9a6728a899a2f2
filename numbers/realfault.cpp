// The hook through which the trapping forms of REALADD, REALMUL and REALDIV end the process on a
// fault. Start-up installs RUNERROR here; tests install procedures of their own.
#include <cstdlib>

#include "numbers/realfields.h"

namespace numbers {

namespace {
RealFaultProc faultproc = nullptr;
}  // namespace

// Installs proc as the fault procedure; nullptr leaves none.
void set_real_fault(RealFaultProc proc) {
  faultproc = proc;
}

// A fault never comes back to the arithmetic: if the procedure returns, nothing sound is left to
// hand to the caller, so the process stops.
void real_fault(std::uint16_t code, CodeLoc at) {
  if (faultproc != nullptr) faultproc(code, at);
  std::abort();
}

}  // namespace numbers
