// The item writes and the two statement ends.
#include <algorithm>

#include "numbers/numtext.h"
#include "textio/internal.h"

namespace textio {

using namespace numbers;

namespace {

// The most digits a REAL's text shows: decimals in fixed notation, significant digits in
// scientific notation.
constexpr int kDigitsMax = 11;

}  // namespace

// The character right-aligned in a field of the width.
void WRITECHAR(TEXT& f, std::uint8_t c, std::int16_t width) {
  if (!write_guard(f)) return;
  const char item = static_cast<char>(c);
  put_field(f, {&item, 1}, width);
}

// The string right-aligned in a field of the width; never cut.
void WRITESTRING(TEXT& f, std::string_view s, std::int16_t width) {
  if (!write_guard(f)) return;
  put_field(f, s, width);
}

// The value's decimal text right-aligned in a field of the width.
void WRITEINTEGER(TEXT& f, std::int32_t v, std::int16_t width) {
  if (!write_guard(f)) return;
  put_field(f, INTTOTEXT(v).view(), width);
}

// The value in fixed notation with the decimals, or in scientific notation for negative
// decimals, right-aligned in a field of the width.
void WRITEREAL(TEXT& f, REAL x, std::int16_t width, std::int16_t decimals) {
  if (!write_guard(f)) return;
  // REALTOTEXT takes the count of significant digits of scientific notation as a negative d.
  const int d = decimals >= 0 ? std::min<int>(decimals, kDigitsMax)
                              : -std::min(std::max(width - 6, 2), kDigitsMax);
  put_field(f, REALTOTEXT(x, static_cast<std::int16_t>(d)).view(), width);
}

// Ends the line with CR LF and the statement.
void ENDLINE(TEXT& f) {
  if (!write_guard(f)) return;
  put_byte(f, 13);
  put_byte(f, 10);
  end_statement(f);
}

// Ends the statement and leaves the line open, as after a prompt.
void ENDWRITE(TEXT& f) {
  end_statement(f);
}

}  // namespace textio
