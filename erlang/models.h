// Two loss models beside plain Erlang B, each with the three questions of a trunk group: the
// lines a loss and a load need, the blocking that a number of lines meets, the largest load that
// a number of lines takes. All in REAL arithmetic with the plain operations: a value that would
// pass the largest REAL becomes a row without an answer, never a fault.
//
// Retries (extended Erlang B): a share R of the blocked calls retries at once. The load given is
// the first attempts A0; the total offered load a solves a * (1 - R * B(a, N)) = A0, B being
// Erlang B for N lines, and the blocking is B(a, N). With R = 0 every answer is plain Erlang B's.
//
// Finite sources (Engset): S sources share the lines. The load is either the total traffic A
// offered by the sources (below S), or the traffic beta of one idle source. The blocking is the
// call congestion (the share of attempts that find every line busy), or the time congestion (the
// share of time every line is busy).
#pragma once

#include <cstdint>

#include "erlang/search.h"
#include "numbers/real.h"

// Counts of lines and of sources go up to this, as for plain Erlang B.
inline constexpr std::int32_t kMostModelLines = erlang::kMostLines;
inline constexpr std::int32_t kMostSources = erlang::kMostLines;

// A pass of the finite-sources recurrence costs about twice the dearest pass of plain Erlang B
// (two products and a quotient on values taken apart, against the fast pass): a budget counts
// it so.
inline constexpr std::uint64_t kEngsetPassCost = 2;

struct Retries {
  REAL recall{};  // the share of blocked calls that retry, 0 <= R < 1
};

struct FiniteSources {
  std::int32_t sources = 1;      // S, 1 to kMostSources
  bool per_idle_source = false;  // the load is beta of one idle source, not the total traffic
  bool time_congestion = false;  // the blocking is the share of time, not of attempts
};

// Why a row has no answer.
enum class ModelReason : std::uint8_t {
  kAnswered,
  kTooManyLines,  // the answer would need more than kMostModelLines lines
  kOverflow,      // a value on the way would pass the largest REAL
  kNoLoad,        // no load of five significant digits from 1.0000E-34 up is carried
  kAnyLoad,       // the lines never block for these sources, so no load is the largest
  kOutOfRange,    // a given value outside the ranges below, which the commands refuse first
};

// One row's answer. The given values come back as given; lines, load, blocking and offered are
// meaningful only when the row is answered.
struct ModelAnswer {
  ModelReason reason = ModelReason::kAnswered;
  std::int32_t lines = 0;   // found by the lines question, given to the other two
  REAL load{};              // found by the load question (five significant digits), else given
  REAL blocking{};          // at the row's lines and load
  REAL offered{};           // retries: the total offered load a at the row's lines
  std::int64_t passes = 0;  // passes of a loss recurrence spent on the row
  bool answered() const { return reason == ModelReason::kAnswered; }
};

// The ranges: R from 0 up to below 1, S from 1 to kMostSources, a loss above 0 and below 1, a
// load of 0 or more (finite sources with the total traffic: below S), lines from 1 to
// kMostModelLines. A value outside them gets kOutOfRange. Each question charges its passes to the
// budget when given one (budget.h): an answer under a budget that has ended means nothing.

// The smallest count of lines, 1 to kMostModelLines, whose blocking is below loss (strictly).
ModelAnswer retries_lines(Retries model, REAL loss, REAL load, erlang::Budget* budget = nullptr);
ModelAnswer finite_sources_lines(FiniteSources model, REAL loss, REAL load,
                                 erlang::Budget* budget = nullptr);

// The blocking that lines (1 to kMostModelLines) meet at load.
ModelAnswer retries_loss(Retries model, std::int32_t lines, REAL load,
                         erlang::Budget* budget = nullptr);
ModelAnswer finite_sources_loss(FiniteSources model, std::int32_t lines, REAL load,
                                erlang::Budget* budget = nullptr);

// The largest load of five significant digits whose lines answer is at most lines: with u one
// unit of its fifth digit, both read from their five-digit texts, lines(loss, load) <= lines and
// lines(loss, load + u) > lines. For finite sources with the total traffic the load stays below
// S; with beta of one idle source, lines that never block answer kAnyLoad.
ModelAnswer retries_load(Retries model, std::int32_t lines, REAL loss,
                         erlang::Budget* budget = nullptr);
ModelAnswer finite_sources_load(FiniteSources model, std::int32_t lines, REAL loss,
                                erlang::Budget* budget = nullptr);
