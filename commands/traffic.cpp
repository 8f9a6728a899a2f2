// The conversions of measured traffic: the holding time and the busy hour's share read once for
// the run, and each load value turned into Erlangs by the same REAL operations in the same order
// wherever it comes from.
#include "commands/traffic.h"

#include "commands/plan.h"
#include "numbers/numtext.h"

namespace commands {

using namespace numbers;

namespace {

constexpr std::int32_t kSecondsAnHour = 3600;
constexpr std::int32_t kMinutesAnHour = 60;
// An Erlang kept up for an hour is 3600 call seconds, which is 36 hundreds.
constexpr std::int32_t kCcsAnErlang = 36;

// The units of a holding time, in seconds.
struct TimeUnit {
  char suffix;
  std::int32_t seconds;
};
constexpr TimeUnit kTimeUnits[] = {{'s', 1}, {'m', 60}, {'h', kSecondsAnHour}};

// The conversion options' names: the command line's flag and the API's parameter.
struct OptionNames {
  std::string_view flag;
  std::string_view parameter;
};
constexpr OptionNames kHolding{"--holding", "holding"};
constexpr OptionNames kShare{"--busy-hour-share", "busy_hour_share"};
constexpr OptionNames kUnit{"--unit", "unit"};

// A number that is all of text, read by TEXTTOREAL.
std::optional<REAL> whole_number_text(std::string_view text) {
  // Empty text gets here when the input is a bare suffix, such as "m" or "s", and is refused
  // before TEXTTOREAL sees it.
  if (text.empty() || text.size() > 64) return std::nullopt;
  const TextToRealResult read = TEXTTOREAL(text);
  // A number followed by anything else is refused, not cut short: used has to reach the end of the
  // text.
  if (!read.ok || read.used != text.size()) return std::nullopt;
  return read.value;
}

Refusal refusal(const OptionNames& names, const std::string& text, const std::string& problem) {
  // The same predicate follows the value twice, once under the flag's name and once under the
  // parameter's. The messages show the value through named_value, while the third field keeps it
  // as given.
  return Refusal{named_value(names.flag, text) + " " + problem, std::string(names.parameter), text,
                 named_value(names.parameter, text) + " " + problem};
}

// Two names at once: "--holding and --unit ccs are two conversions: give one of them".
Refusal two_conversions(const OptionNames& one, const OptionNames& other, std::string_view suffix,
                        const std::string& text) {
  const auto words = [&](std::string_view a, std::string_view b) {
    return std::string(a) + " and " + std::string(b) + std::string(suffix) +
           " are two conversions: give one of them";
  };
  // Both messages name the two options, but the refusal's own parameter and value are those of the
  // first, so text has to be the value given for one.
  return Refusal{words(one.flag, other.flag), std::string(one.parameter), text,
                 words(one.parameter, other.parameter)};
}

}  // namespace

std::variant<REAL, std::string> read_holding(std::string_view text) {
  std::int32_t unit = 1;
  std::string_view number = text;
  for (const TimeUnit& time_unit : kTimeUnits) {
    // The test looks at text, which stays as it was, and not at number, so at most one suffix
    // comes off: "3ms" leaves "3m", which is then refused as no number.
    if (!text.empty() && text.back() == time_unit.suffix) {
      unit = time_unit.seconds;
      number.remove_suffix(1);
    }
  }
  const std::optional<REAL> read = whole_number_text(number);
  if (!read) {
    return std::string("is not a time (seconds, or a number ending in s, m or h, as in 180s, 3m)");
  }
  if (REALCMP(*read, REAL{}) <= 0) return std::string("must be above 0");
  // Plain seconds skip the multiplication, so "180" and "180s" give the same REAL; "3m" goes on to
  // 3 * 60.
  if (unit == 1) return *read;
  const std::optional<REAL> seconds = REALMUL(*read, INTTOREAL(unit));
  if (!seconds) return std::string("is too long a time for the 48-bit arithmetic");
  return *seconds;
}

std::variant<REAL, std::string> read_share(std::string_view text) {
  const bool percent = !text.empty() && text.back() == '%';
  std::optional<REAL> read;
  if (percent) {
    // The percentage is changed as text, not divided by 100 as a REAL: "19" becomes "0.19" and is
    // then read like a typed share, so both spellings give the same bits. Only digits and a point
    // pass here, so a sign or an exponent before the % is refused.
    const std::optional<std::string> decimal = percent_decimal(text.substr(0, text.size() - 1));
    if (!decimal) {
      return std::string("is not a percentage (digits and a point before the %, as in 19%)");
    }
    read = whole_number_text(*decimal);
  } else {
    read = whole_number_text(text);
  }
  if (!read) return std::string("is not a number (a share, as in 0.19, or a percentage, 19%)");
  // The upper bound is included, since "100%" becomes "1". Zero is refused, which also keeps
  // from_erlangs from dividing by it.
  if (REALCMP(*read, REAL{}) <= 0 || REALCMP(*read, REAL::kOne) > 0) {
    return std::string(percent ? "must be above 0% and at most 100%"
                               : "must be above 0 and at most 1 (or a percentage, as in 19%)");
  }
  return *read;
}

std::variant<Traffic, Refusal> read_traffic(const TrafficArguments& args) {
  Traffic traffic;
  // Only ccs counts as a conversion; an explicit "erlangs" is the same as no unit and may stand
  // beside a holding time or a share.
  const bool ccs = args.unit && *args.unit == "ccs";
  if (args.unit && !ccs && *args.unit != "erlangs") {
    return refusal(kUnit, *args.unit, "is not erlangs or ccs");
  }
  // Conflicts are looked for before either value is read, so two options together are refused as
  // such even when one of them is also malformed.
  if (args.holding && args.busy_hour_share) {
    return two_conversions(kHolding, kShare, "", *args.holding);
  }
  if (ccs && (args.holding || args.busy_hour_share)) {
    // At most one of the two is set by now, so the choice is unambiguous.
    const OptionNames& other = args.holding ? kHolding : kShare;
    return two_conversions(other, kUnit, " ccs",
                           args.holding ? *args.holding : *args.busy_hour_share);
  }
  if (args.holding) {
    std::variant<REAL, std::string> read = read_holding(*args.holding);
    if (auto* problem = std::get_if<std::string>(&read)) {
      return refusal(kHolding, *args.holding, *problem);
    }
    traffic.conversion = Conversion::holding;
    traffic.holding_seconds = std::get<REAL>(read);
  } else if (args.busy_hour_share) {
    std::variant<REAL, std::string> read = read_share(*args.busy_hour_share);
    if (auto* problem = std::get_if<std::string>(&read)) {
      return refusal(kShare, *args.busy_hour_share, *problem);
    }
    traffic.conversion = Conversion::busy_hour_share;
    traffic.share = std::get<REAL>(read);
  } else if (ccs) {
    traffic.conversion = Conversion::ccs;
  }
  return traffic;
}

// The product comes first and the division last: 100 calls of 180 s are 18000 call seconds, so 5
// Erlangs. Dividing first would round 180 / 3600, which has no exact binary form, and could change
// the last bits of the answer. A product that overflows gives nothing, even if the quotient would
// have fitted.
std::optional<REAL> erlangs_from_calls(REAL calls, REAL holding_seconds) {
  const std::optional<REAL> call_seconds = REALMUL(calls, holding_seconds);
  if (!call_seconds) return std::nullopt;
  return REALDIV(*call_seconds, INTTOREAL(kSecondsAnHour));
}

// The same order as for calls: 6000 minutes a day at a share of 0.19 are 1140 busy minutes, so 19
// Erlangs.
std::optional<REAL> erlangs_from_minutes(REAL minutes, REAL share) {
  const std::optional<REAL> busy_minutes = REALMUL(minutes, share);
  if (!busy_minutes) return std::nullopt;
  return REALDIV(*busy_minutes, INTTOREAL(kMinutesAnHour));
}

std::optional<REAL> erlangs_from_ccs(REAL ccs) {
  return REALDIV(ccs, INTTOREAL(kCcsAnErlang));
}

std::optional<REAL> to_erlangs(const Traffic& traffic, REAL value) {
  switch (traffic.conversion) {
    case Conversion::none:
      break;
    case Conversion::holding:
      return erlangs_from_calls(value, traffic.holding_seconds);
    case Conversion::busy_hour_share:
      return erlangs_from_minutes(value, traffic.share);
    case Conversion::ccs:
      return erlangs_from_ccs(value);
  }
  return value;
}

std::optional<REAL> traffic_in_unit(const Traffic& traffic, REAL erlangs) {
  if (traffic.conversion != Conversion::ccs) return erlangs;
  return REALMUL(erlangs, INTTOREAL(kCcsAnErlang));
}

// Each case undoes to_erlangs with the inverse operations, again multiplying first: 5 Erlangs at
// 180 s give 18000 / 180 = 100 calls. Both directions round, so converting the result back may
// miss the starting value slightly.
std::optional<REAL> from_erlangs(const Traffic& traffic, REAL erlangs) {
  switch (traffic.conversion) {
    case Conversion::none:
      break;
    case Conversion::holding: {
      const std::optional<REAL> call_seconds = REALMUL(erlangs, INTTOREAL(kSecondsAnHour));
      if (!call_seconds) return std::nullopt;
      // The divisor is above 0 in a Traffic that read_traffic filled for this conversion; a
      // default one holds zero here.
      return REALDIV(*call_seconds, traffic.holding_seconds);
    }
    case Conversion::busy_hour_share: {
      const std::optional<REAL> busy_minutes = REALMUL(erlangs, INTTOREAL(kMinutesAnHour));
      if (!busy_minutes) return std::nullopt;
      return REALDIV(*busy_minutes, traffic.share);
    }
    case Conversion::ccs:
      return REALMUL(erlangs, INTTOREAL(kCcsAnErlang));
  }
  return erlangs;
}

}  // namespace commands
