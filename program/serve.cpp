// erlang-lines-serve: the page server of `erlang-lines serve`, a program of its own so that only
// serve loads the HTTP library. erlang-lines runs it with serve's arguments, the words after
// "serve".
#include <span>

#include "server/server.h"

int main(int argc, char** argv) {
  return server::serve_command(std::span<char* const>(argv + 1, argv + argc));
}
