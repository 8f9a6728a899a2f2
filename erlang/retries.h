// Retries (extended Erlang B), a loss model beside plain Erlang B (models.h): a share R of the
// blocked calls retries at once. The load given is the first attempts A0; the total offered load
// a solves a * (1 - R * B(a, N)) = A0, B being Erlang B for N lines, and the blocking is B(a, N).
// With R = 0 every answer is plain Erlang B's.
#pragma once

#include <cstdint>

#include "erlang/models.h"
#include "numbers/real.h"

namespace erlang {

struct Retries {
  numbers::REAL recall{};  // the share of blocked calls that retry, 0 <= R < 1
};

// The three questions (models.h), with the total offered load a in each answer.
ModelAnswer retries_lines(Retries model, numbers::REAL loss, numbers::REAL load,
                          erlang::Budget* budget = nullptr);
ModelAnswer retries_loss(Retries model, std::int32_t lines, numbers::REAL load,
                         erlang::Budget* budget = nullptr);
ModelAnswer retries_load(Retries model, std::int32_t lines, numbers::REAL loss,
                         erlang::Budget* budget = nullptr);

}  // namespace erlang
