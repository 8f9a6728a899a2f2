// A double's text as Python's repr writes it, made without the interpreter so that the rows'
// threads can make it: the shortest digits that read back as the double, in fixed notation
// from 1e-4 up to below 1e16 and with an exponent of at least two digits outside it.
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "python/rows.h"

namespace python {

std::string repr_text(double x) {
  if (std::isnan(x)) return "nan";
  if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
  char buffer[40];
  const char* end =
      std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::scientific).ptr;
  std::string_view shortest(buffer, static_cast<std::size_t>(end - buffer));  // "-1.25e-05"
  std::string text;
  if (shortest.front() == '-') {
    text = "-";
    shortest.remove_prefix(1);
  }
  const std::size_t e = shortest.find('e');
  std::string digits(shortest.substr(0, e));
  if (digits.size() > 1) digits.erase(1, 1);  // the point after the first digit
  std::string_view power = shortest.substr(e + 1);
  const bool negative_power = power.front() == '-';
  power.remove_prefix(1);
  int exponent = 0;
  std::from_chars(power.data(), power.data() + power.size(), exponent);
  if (negative_power) exponent = -exponent;
  // The point stands after this many digits.
  const int point = exponent + 1;
  const int count = static_cast<int>(digits.size());
  if (point <= -4 || point > 16) {
    text += digits.front();
    if (count > 1) text.append(".").append(digits, 1);
    const int magnitude = std::abs(exponent);
    text += negative_power ? "e-" : "e+";
    if (magnitude < 10) text += '0';
    text += std::to_string(magnitude);
  } else if (point <= 0) {
    text.append("0.").append(static_cast<std::size_t>(-point), '0').append(digits);
  } else if (point >= count) {
    text.append(digits).append(static_cast<std::size_t>(point - count), '0').append(".0");
  } else {
    text.append(digits, 0, static_cast<std::size_t>(point))
        .append(".")
        .append(digits, static_cast<std::size_t>(point));
  }
  return text;
}

}  // namespace python
