// Traffic as engineers measure it: busy-hour calls of a mean holding time, minutes a day with
// the busy hour's share of them, or hundred call seconds (CCS). Each is turned into the Erlangs
// that the calculations take by one fixed sequence of REAL operations on the values as TEXTTOREAL
// reads them, and an answer in Erlangs back into the unit of the question; every path of the
// program (the rows of the command line, the API, an input file's columns) converts here.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "commands/calculation.h"
#include "numbers/real.h"

namespace commands {

// How a run's load values are given: as Erlangs, or one of the conversions.
enum class Conversion { none, holding, busy_hour_share, ccs };

// A run's conversion and its parameter, read once for the whole run.
struct Traffic {
  Conversion conversion = Conversion::none;
  // The mean holding time in seconds (holding); also the mean holding time of a waiting model.
  numbers::REAL holding_seconds{};
  numbers::REAL share{};  // the busy hour's share of a day's minutes (busy_hour_share)

  bool operator==(const Traffic&) const = default;
};

// Reads a holding time TIME into seconds: a number read by TEXTTOREAL, then s (or nothing) for
// seconds, m for minutes, h for hours ("180", "180s", "3m", "0.05h"), times 60 or 3600; it must
// be above 0. When not, the rule it breaks as a predicate ("must be above 0"), which the caller
// puts after the value it names, as for domain_problem (plan.h).
std::variant<numbers::REAL, std::string> read_holding(std::string_view text);

// Reads a busy hour's share SHARE: a number ("0.19") or a percentage ("19%", read as "0.19"
// is), above 0 and at most 1; the refusal as read_holding's.
std::variant<numbers::REAL, std::string> read_share(std::string_view text);

// The run's conversion; two of them at once, an unknown unit or a bad parameter is refused,
// the refusal naming the option (parameter "holding", "busy_hour_share" or "unit").
std::variant<Traffic, Refusal> read_traffic(const TrafficArguments& args);

// A = calls * holding / 3600 s; empty on an overflow of the arithmetic.
std::optional<numbers::REAL> erlangs_from_calls(numbers::REAL calls, numbers::REAL holding_seconds);
// A = minutes * share / 60.
std::optional<numbers::REAL> erlangs_from_minutes(numbers::REAL minutes, numbers::REAL share);
// A = ccs / 36.
std::optional<numbers::REAL> erlangs_from_ccs(numbers::REAL ccs);

// The Erlangs of a load value given in the run's unit (the value itself without a conversion).
std::optional<numbers::REAL> to_erlangs(const Traffic& traffic, numbers::REAL value);

// Erlangs of a traffic that the rows write (the carried traffic, the total offered load of
// retries) in the run's unit: CCS under --unit ccs (A * 36), else Erlangs, as the other
// conversions write them.
std::optional<numbers::REAL> traffic_in_unit(const Traffic& traffic, numbers::REAL erlangs);

// An estimate of the value in the run's unit whose Erlangs are erlangs, for the start of the
// load question's search in that unit: calls = A * 3600 / holding, minutes = A * 60 / share,
// ccs = A * 36.
std::optional<numbers::REAL> from_erlangs(const Traffic& traffic, numbers::REAL erlangs);

}  // namespace commands
