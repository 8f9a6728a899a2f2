// erlang-lines: start-up, then the dialogue, which ends the process itself.
#include "dialogue/dialogue.h"
#include "dialogue/termination.h"

int main() {
  STARTUP();
  DIALOGUE();
}
