// The values of the calculations: every number read by TEXTTOREAL, as at the prompts; a loss
// also as a percentage, whose decimal point is moved in the text; any value also as a range
// FROM:TO:STEP of plain decimals, computed exactly in decimal and then read like typed text.
#include <algorithm>
#include <variant>

#include "charset/utf8.h"
#include "commands/plan.h"
#include "commands/traffic.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

// The longest number text taken; the prompts keep no more of a token either.
constexpr std::size_t kLongestNumber = 64;
// The most values one range gives.
constexpr std::uint64_t kMostRangeValues = 1'000'000'000'000;
// Plain decimals keep at most this many digits, so that FROM + k * STEP stays exact in 128 bits.
constexpr int kMostRangeDigits = 38;

constexpr Wide power_of_ten(int n) {
  Wide p = 1;
  for (int i = 0; i < n; ++i) p *= 10;
  return p;
}
constexpr Wide kDigitsLimit = power_of_ten(kMostRangeDigits);

// The name of a value of the calculation's own in its messages.
std::string_view parameter_name(Kind kind) {
  switch (kind) {
    case Kind::loss:
      return "loss";
    case Kind::load:
      return "load";
    case Kind::share:
      return "share";
    case Kind::time:
      return "time";
    case Kind::lines:
      break;
  }
  return "lines";
}

// The value as a message shows it: printable, valid UTF-8 kept, each control character and each
// byte that is not UTF-8 as "?", and no longer than a number can be.
std::string shown(std::string_view text) {
  std::string out;
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size() && characters < kLongestNumber; ++characters) {
    const charset::Utf8Step step = charset::utf8_step(text.substr(i));
    if (step.kind != charset::Utf8Kind::character || step.code_point < 0x20 ||
        step.code_point == 0x7F) {
      out += charset::kReplacement;
      i += 1;
      continue;
    }
    out.append(text.substr(i, step.length));
    i += step.length;
  }
  if (characters == kLongestNumber && out.size() < text.size()) out += "...";
  return out;
}

Refusal refuse(std::string_view name, std::string_view text, std::string message) {
  return Refusal{std::move(message), std::string(name), std::string(text)};
}

// "loss '0,01'": the parameter and the value as the messages name them.
std::string named(std::string_view name, std::string_view text) {
  return std::string(name) + " '" + shown(text) + "'";
}

// Why a text is not a plain decimal: it is none, or it has digits past what the ranges keep.
enum class NotDecimal { not_plain, too_long };
using PlainDecimal = std::variant<Decimal, NotDecimal>;

// Digits with an optional point, at least one digit.
PlainDecimal plain_decimal(std::string_view text) {
  Decimal d;
  bool point = false;
  bool digit = false;
  for (const char c : text) {
    if (c == '.' && !point) {
      point = true;
    } else if (c >= '0' && c <= '9') {
      digit = true;
      d.digits = d.digits * 10 + static_cast<unsigned>(c - '0');
      if (d.digits >= kDigitsLimit) return NotDecimal::too_long;
      if (point) ++d.scale;
    } else {
      return NotDecimal::not_plain;
    }
  }
  if (!digit) return NotDecimal::not_plain;
  return d;
}

// A plain decimal, for a loss also a percentage: the point moved two places to the left.
PlainDecimal range_decimal(Kind kind, std::string_view text) {
  const bool percent = takes_percent(kind) && !text.empty() && text.back() == '%';
  PlainDecimal d = plain_decimal(percent ? text.substr(0, text.size() - 1) : text);
  if (Decimal* decimal = std::get_if<Decimal>(&d); decimal != nullptr && percent) {
    decimal->scale += 2;
  }
  return d;
}

// digits * 10^by, or nothing past the digits limit.
std::optional<Wide> rescaled(Wide digits, int by) {
  for (int i = 0; i < by; ++i) {
    digits *= 10;
    if (digits >= kDigitsLimit) return std::nullopt;
  }
  return digits;
}

// The count of a REAL that is a whole number from 0 up to below 2^63, else -1.
std::int64_t whole_number(const REAL& x) {
  const std::optional<RealWhole> whole = real_integer_part(x);
  if (x.negative() || !whole || !whole->exact) return -1;
  return static_cast<std::int64_t>(whole->value);
}

// The refusal of a range with more digits than FROM + k * STEP keeps exact.
std::string too_many_digits(const std::string& range_name) {
  return range_name + " has more digits than a range takes (" +
         std::string(INTTOTEXT(kMostRangeDigits).view()) + ")";
}

// A time as given (20, 20s, 0.5m, 0.05h), in seconds, read as a holding time is.
std::variant<Value, Refusal> read_time(std::string_view text, std::string_view name) {
  std::variant<REAL, std::string> read = read_holding(text);
  if (const auto* problem = std::get_if<std::string>(&read)) {
    return refuse(name, text, named(name, text) + " " + *problem);
  }
  return Value{.text = std::string(text), .real = std::get<REAL>(read)};
}

std::variant<Value, Refusal> read_single(Kind kind, std::string_view text, std::string_view name) {
  if (kind == Kind::time) return read_time(text, name);
  Value value;
  const bool percent = takes_percent(kind) && !text.empty() && text.back() == '%';
  if (percent) {
    const PlainDecimal read = range_decimal(kind, text);
    const Decimal* d = std::get_if<Decimal>(&read);
    if (d == nullptr) {
      return refuse(
          name, text,
          named(name, text) + " is not a percentage (digits and a point before the %, as in 0.5%)");
    }
    value.text = decimal_text(d->digits, d->scale);
  } else {
    value.text = std::string(text);
  }
  const TextToRealResult read = TEXTTOREAL(value.text);
  if (!read.ok || read.used != value.text.size()) {
    return refuse(name, text,
                  named(name, text) + " is not a number (decimals take a point, as in 0.01)");
  }
  value.real = read.value;
  if (const std::optional<std::string> problem = domain_problem(kind, value.real, percent)) {
    return refuse(name, text, named(name, text) + " " + *problem);
  }
  if (is_count(kind)) {
    value.count = static_cast<std::int32_t>(whole_number(value.real));
    value.text = std::string(INTTOTEXT(value.count).view());
  }
  return value;
}

std::variant<ValueList, Refusal> read_range(Kind kind, std::string_view text,
                                            std::string_view name) {
  const std::string range_name = std::string(name) + " range '" + shown(text) + "'";
  const std::size_t colon1 = text.find(':');
  const std::size_t colon2 = text.find(':', colon1 + 1);
  PlainDecimal read[3] = {NotDecimal::not_plain, NotDecimal::not_plain, NotDecimal::not_plain};
  if (colon2 != std::string_view::npos && text.find(':', colon2 + 1) == std::string_view::npos) {
    read[0] = range_decimal(kind, text.substr(0, colon1));
    read[1] = range_decimal(kind, text.substr(colon1 + 1, colon2 - colon1 - 1));
    read[2] = range_decimal(kind, text.substr(colon2 + 1));
  }
  const Decimal* parts[3];
  bool too_long = false;
  for (int i = 0; i < 3; ++i) {
    parts[i] = std::get_if<Decimal>(&read[i]);
    const NotDecimal* fault = std::get_if<NotDecimal>(&read[i]);
    too_long = too_long || (fault != nullptr && *fault == NotDecimal::too_long);
  }
  const bool plain = parts[0] && parts[1] && parts[2];
  if (!plain && too_long) return refuse(name, text, too_many_digits(range_name));
  if (!plain) {
    return refuse(name, text,
                  range_name +
                      " is not FROM:TO:STEP with three plain decimals (digits and a point" +
                      (takes_percent(kind) ? ", each may end in %)" : ")"));
  }
  const int scale = std::max({parts[0]->scale, parts[1]->scale, parts[2]->scale});
  std::optional<Wide> scaled[3];
  for (int i = 0; i < 3; ++i) scaled[i] = rescaled(parts[i]->digits, scale - parts[i]->scale);
  if (!scaled[0] || !scaled[1] || !scaled[2]) {
    return refuse(name, text, too_many_digits(range_name));
  }
  const Wide from = *scaled[0];
  const Wide to = *scaled[1];
  const Wide step = *scaled[2];
  if (step == 0) return refuse(name, text, range_name + ": STEP must be above 0");
  if (from > to) return refuse(name, text, range_name + ": FROM must not be above TO");
  const Wide unit = power_of_ten(scale);
  if (is_count(kind) && (from % unit != 0 || step % unit != 0)) {
    return refuse(name, text, range_name + ": FROM and STEP must be whole numbers");
  }
  const Wide size = (to - from) / step + 1;
  if (size > kMostRangeValues) {
    return refuse(name, text,
                  range_name + " has more than " + std::to_string(kMostRangeValues) + " values");
  }
  ValueList list{Range{from, step, scale, static_cast<std::uint64_t>(size)}};
  // The values grow with k, and so do their readings: the first and the last bound them all.
  for (const std::uint64_t k : {std::uint64_t{0}, list.size() - 1}) {
    const Value value = list.at(kind, k);
    // "loss range '0.5:1:0.5' ends at loss '1'"
    const std::string bound =
        range_name + (k == 0 ? " starts at " : " ends at ") + named(name, value.text);
    const TextToRealResult read = TEXTTOREAL(value.text);
    if (!read.ok) return refuse(name, text, bound + ", which is out of range");
    if (const std::optional<std::string> problem =
            domain_problem(kind, read.value, text.find('%') != std::string_view::npos)) {
      return refuse(name, text, bound + ", which " + *problem);
    }
  }
  return list;
}

}  // namespace

std::string named_value(std::string_view name, std::string_view text) {
  return named(name, text);
}

std::optional<std::string> percent_decimal(std::string_view digits) {
  const PlainDecimal read = plain_decimal(digits);
  const Decimal* d = std::get_if<Decimal>(&read);
  if (d == nullptr) return std::nullopt;
  return decimal_text(d->digits, d->scale + 2);
}

Kind first_kind(Question q) {
  return q == Question::lines ? Kind::loss : Kind::lines;
}

// A carried traffic is read as a load is: a number of Erlangs, 0 or more.
Kind second_kind(Question q) {
  return q == Question::load ? Kind::loss : Kind::load;
}

std::string decimal_text(Wide digits, int scale) {
  NumberText written;
  append_digits(written, digits);
  std::string text(written.view());
  if (scale <= 0) return text;
  if (text.size() <= static_cast<std::size_t>(scale)) {
    text.insert(0, static_cast<std::size_t>(scale) + 1 - text.size(), '0');
  }
  text.insert(text.size() - static_cast<std::size_t>(scale), 1, '.');
  while (text.back() == '0') text.pop_back();
  if (text.back() == '.') text.pop_back();
  return text;
}

std::optional<std::string> domain_problem(Kind kind, const REAL& value, bool written_with_percent) {
  // A bound of 1 that a percentage would have met: the predicate with the % sign's example.
  const auto with_percent_hint = [&](std::string predicate, std::string_view example) {
    if (written_with_percent) return predicate;
    return predicate + " (a percentage takes its sign, as in " + std::string(example) + ")";
  };
  switch (kind) {
    case Kind::loss:
      if (REALCMP(value, REAL{}) <= 0) return "must be above 0";
      if (REALCMP(value, REAL::kOne) >= 0) return with_percent_hint("must be below 1", "1%");
      return std::nullopt;
    case Kind::load:
      if (REALCMP(value, REAL{}) < 0) return "must not be negative";
      return std::nullopt;
    case Kind::share:
      if (REALCMP(value, REAL{}) < 0 || REALCMP(value, REAL::kOne) >= 0) {
        return with_percent_hint("must be from 0 up to below 1", "50%");
      }
      return std::nullopt;
    case Kind::time:
      if (REALCMP(value, REAL{}) <= 0) return "must be above 0";
      return std::nullopt;
    case Kind::lines:
      break;
  }
  const std::int64_t count = whole_number(value);
  if (count < 1 || count > kMostLines) {
    return "must be a whole number from 1 to " + std::string(INTTOTEXT(kMostLines).view());
  }
  return std::nullopt;
}

std::variant<ValueList, Refusal> read_values(Kind kind, std::string_view text) {
  return read_values(kind, text, parameter_name(kind));
}

std::variant<ValueList, Refusal> read_values(Kind kind, std::string_view text,
                                             std::string_view name) {
  if (text.size() > 3 * kLongestNumber + 2) {
    return refuse(name, text, named(name, text) + " is too long for a number");
  }
  if (text.find(':') != std::string_view::npos) return read_range(kind, text, name);
  if (text.size() > kLongestNumber) {
    return refuse(name, text,
                  named(name, text) + " is longer than a number can be (64 characters)");
  }
  std::variant<Value, Refusal> value = read_single(kind, text, name);
  if (auto* refusal = std::get_if<Refusal>(&value)) return std::move(*refusal);
  return ValueList{std::move(std::get<Value>(value))};
}

std::uint64_t ValueList::size() const {
  if (const auto* range = std::get_if<Range>(&values)) return range->size;
  if (const auto* singles = std::get_if<Singles>(&values)) return singles->lengths.size();
  return 1;
}

namespace {

// The k-th of the single values as it was read when its line was checked: a count's text is
// its digits, every other text as given.
Value single_at(const Singles& singles, Kind kind, std::uint64_t k, Reading reading) {
  Value value;
  value.real = singles.reals[k];
  if (is_count(kind)) {
    value.count = singles.counts[k];
    if (reading == Reading::count) return value;
  }
  value.text = singles.text(k);
  return value;
}

}  // namespace

// A count is a whole number of at most seven digits: its REAL is exact either way.
Value ValueList::at(Kind kind, std::uint64_t k, Reading reading) const {
  if (const auto* value = std::get_if<Value>(&values)) return *value;
  if (const auto* singles = std::get_if<Singles>(&values)) {
    return single_at(*singles, kind, k, reading);
  }
  const Range& range = std::get<Range>(values);
  const Wide digits = range.from + Wide{k} * range.step;
  Value value;
  if (is_count(kind)) {
    value.count = static_cast<std::int32_t>(digits / power_of_ten(range.scale));
    value.real = INTTOREAL(value.count);
    if (reading == Reading::count) return value;
  }
  value.text = decimal_text(digits, range.scale);
  if (!is_count(kind) && reading != Reading::text) value.real = TEXTTOREAL(value.text).value;
  return value;
}

std::size_t ValueList::widest() const {
  if (const auto* value = std::get_if<Value>(&values)) return value->text.size();
  if (const auto* singles = std::get_if<Singles>(&values)) return singles->widest;
  const Range& range = std::get<Range>(values);
  // The integer digits of the last value, and all the decimals the scale allows.
  const Wide last = range.from + Wide{range.size - 1} * range.step;
  const std::size_t whole = decimal_text(last / power_of_ten(range.scale), 0).size();
  return whole + (range.scale > 0 ? static_cast<std::size_t>(range.scale) + 1 : 0);
}

void ValueSequence::add(ValueList list) {
  starts.push_back(size);
  size += list.size();
  lists.push_back(std::move(list));
}

std::string_view Singles::text(std::uint64_t k) const {
  std::size_t from = marks[k / kMarkStep];
  for (std::uint64_t i = k - k % kMarkStep; i < k; ++i) from += lengths[i];
  return std::string_view(texts).substr(from, lengths[k]);
}

void ValueSequence::add_single(Kind kind, const Value& value) {
  if (lists.empty() || !std::holds_alternative<Singles>(lists.back().values)) add({Singles{}});
  Singles& singles = std::get<Singles>(lists.back().values);
  if (singles.lengths.size() % Singles::kMarkStep == 0) {
    singles.marks.push_back(static_cast<std::uint32_t>(singles.texts.size()));
  }
  singles.texts.append(value.text);
  singles.lengths.push_back(static_cast<std::uint8_t>(value.text.size()));
  singles.reals.push_back(value.real);
  if (is_count(kind)) singles.counts.push_back(value.count);
  singles.widest = std::max(singles.widest, value.text.size());
  ++size;
}

Value ValueSequence::at(Kind kind, std::uint64_t i, Reading reading) const {
  const auto after = std::upper_bound(starts.begin(), starts.end(), i);
  const auto n = static_cast<std::size_t>(after - starts.begin()) - 1;
  return lists[n].at(kind, i - starts[n], reading);
}

std::size_t ValueSequence::widest() const {
  std::size_t widest = 0;
  for (const ValueList& list : lists) widest = std::max(widest, list.widest());
  return widest;
}

}  // namespace commands
