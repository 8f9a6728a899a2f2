// A small program for the termination tests: start-up as in erlang-lines, a line through OUTPUT,
// then the way out that its one argument names.
#include <cstring>

#include "dialogue/termination.h"
#include "platform/codes.h"
#include "textio/textio.h"

using namespace dialogue;
using namespace numbers;

using namespace textio;  // the streams' vocabulary, as the dialogue speaks it

namespace {

constexpr REAL kOne = REAL::from_bytes(0x81, 0, 0, 0, 0, 0);
constexpr REAL kLargest = REAL::from_bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F);

// The second exit procedure: it only shows that the chain went on.
void second_exit() {
  WRITESTRING(OUTPUT, "second exit", 0);
  ENDLINE(OUTPUT);
}

// The first exit procedure: changes the code that the report and the exit use, hooks the next.
void first_exit() {
  EXITCODE = 7;
  EXITPROC = second_exit;
}

void write_line(const char* text) {
  WRITESTRING(OUTPUT, text, 0);
  ENDLINE(OUTPUT);
}

}  // namespace

int main(int argc, char** argv) {
  startup();
  write_line("before the fault");
  const char* way = argc > 1 ? argv[1] : "";
  if (std::strcmp(way, "divide") == 0) REALDIV(kOne, REAL{}, CodeLoc{0x0000, 0x0A5F});
  if (std::strcmp(way, "overflow") == 0) REALMUL(kLargest, kLargest, CodeLoc{0x0000, 0x0ABC});
  if (std::strcmp(way, "smallcode") == 0) RUNERROR(5, CodeLoc{0x001F, 0xBEEF});
  if (std::strcmp(way, "widecode") == 0) HALT(300);
  if (std::strcmp(way, "silenced") == 0) {
    set_inoutres(platform::kWriteFault);
    write_line("never shown");
    REALDIV(kOne, REAL{}, CodeLoc{0x0000, 0x0001});
  }
  if (std::strcmp(way, "exitchain") == 0) {
    EXITPROC = first_exit;
    RUNERROR(200, CodeLoc{0x0000, 0x0100});
  }
  HALT(0);
}
