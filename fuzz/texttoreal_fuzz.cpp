// TEXTTOREAL on arbitrary bytes. The token sits in a heap block of exactly its size, so a look
// past its last character is a read past the block; the result must keep to what the stream
// reads rely on: used within the token, a zero read as six zero bytes, the same bytes each time.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "numbers/numtext.h"

using namespace numbers;

namespace {

// Stops the run with a message; the fuzzer records the input that got here.
[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "texttoreal_fuzz: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::unique_ptr<char[]> token(new char[size]);
  if (size > 0) std::memcpy(token.get(), data, size);
  const std::string_view view(token.get(), size);

  const TextToRealResult first = TEXTTOREAL(view);
  if (!first.ok) return 0;
  if (first.used > size) fault("used runs past the token");
  // REAL{} is six zero bytes, and == compares byte for byte.
  if (first.value.iszero() && !(first.value == REAL{})) fault("a zero with bytes other than 0");

  const TextToRealResult second = TEXTTOREAL(view);
  if (!second.ok || second.used != first.used || !(second.value == first.value)) {
    fault("the same token read twice gives two results");
  }
  return 0;
}
