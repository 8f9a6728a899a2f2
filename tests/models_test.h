// What the loss model tests share: a model of either kind as one value, its three questions,
// and REALs from and to the texts that the program reads and prints.
#pragma once

#include <cstdint>
#include <string>

#include "erlang/finite_sources.h"
#include "erlang/retries.h"
#include "numbers/numtext.h"

namespace model_tests {

using namespace erlang;

struct AnyModel {
  bool finite = false;
  Retries retries;
  FiniteSources sources;
};

inline numbers::REAL read(const char* text) {
  return numbers::TEXTTOREAL(text).value;
}

inline AnyModel retries(const char* recall) {
  return AnyModel{false, Retries{read(recall)}, {}};
}

inline AnyModel sources(std::int32_t count, bool per_idle_source, bool time_congestion) {
  return AnyModel{true, {}, FiniteSources{count, per_idle_source, time_congestion}};
}

inline ModelAnswer lines_of(const AnyModel& m, numbers::REAL loss, numbers::REAL load) {
  return m.finite ? finite_sources_lines(m.sources, loss, load)
                  : retries_lines(m.retries, loss, load);
}

inline ModelAnswer loss_of(const AnyModel& m, std::int32_t lines, numbers::REAL load) {
  return m.finite ? finite_sources_loss(m.sources, lines, load)
                  : retries_loss(m.retries, lines, load);
}

inline ModelAnswer load_of(const AnyModel& m, std::int32_t lines, numbers::REAL loss) {
  return m.finite ? finite_sources_load(m.sources, lines, loss)
                  : retries_load(m.retries, lines, loss);
}

// x with the given number of significant digits, as the program prints a blocking (" 1.63500E-02").
inline std::string significant(numbers::REAL x, int digits) {
  return std::string(numbers::REALTOTEXT(x, static_cast<std::int16_t>(-digits)).view());
}

}  // namespace model_tests
