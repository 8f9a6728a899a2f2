// A small program for the termination tests: start-up as in erlang-lines, a line through OUTPUT,
// then the way out that its one argument names.
#include <cstring>

#include "dialogue/termination.h"
#include "textio/textio.h"

namespace {

constexpr REAL ONE = REAL::FROMBYTES(0x81, 0, 0, 0, 0, 0);
constexpr REAL LARGEST = REAL::FROMBYTES(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);

// The second exit procedure: it only shows that the chain went on.
void SECONDEXIT() {
  WRITESTRING(OUTPUT, "second exit", 0);
  ENDLINE(OUTPUT);
}

// The first exit procedure: changes the code that the report and the exit use, hooks the next.
void FIRSTEXIT() {
  EXITCODE = 7;
  EXITPROC = SECONDEXIT;
}

void WRITELINE(const char* text) {
  WRITESTRING(OUTPUT, text, 0);
  ENDLINE(OUTPUT);
}

}  // namespace

int main(int argc, char** argv) {
  STARTUP();
  WRITELINE("before the fault");
  const char* way = argc > 1 ? argv[1] : "";
  if (std::strcmp(way, "divide") == 0) REALDIV(ONE, REAL{}, CODELOC{0x0000, 0x0A5F});
  if (std::strcmp(way, "overflow") == 0) REALMUL(LARGEST, LARGEST, CODELOC{0x0000, 0x0ABC});
  if (std::strcmp(way, "smallcode") == 0) RUNERROR(5, CODELOC{0x001F, 0xBEEF});
  if (std::strcmp(way, "widecode") == 0) HALT(300);
  if (std::strcmp(way, "silenced") == 0) {
    INOUTRES = 160;
    WRITELINE("never shown");
    REALDIV(ONE, REAL{}, CODELOC{0x0000, 0x0001});
  }
  if (std::strcmp(way, "exitchain") == 0) {
    EXITPROC = FIRSTEXIT;
    RUNERROR(200, CODELOC{0x0000, 0x0100});
  }
  HALT(0);
}
