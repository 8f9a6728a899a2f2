// The calculations' values on arbitrary bytes: the first byte picks the question, the
// conversion of the loads and the carried traffic, the rest are arguments one a line (a
// conversion's parameter first), the first kind before an empty line and the second after it. Every
// argument list is planned or refused with a message; a small plan's rows are computed on two
// threads and written in every format, and must be the rows of one thread.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "commands/calculation.h"
#include "commands/writers.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "values_fuzz: %s\n", what);
  std::abort();
}

constexpr std::uint64_t kMostRows = 16;
constexpr std::uint64_t kMostPasses = 100'000;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  commands::Arguments args;
  args.question = static_cast<commands::Question>(data[0] % 4);  // lines, loss, load, offered
  const int conversion = data[0] / 4 % 4;  // none, holding, busy-hour share, CCS
  args.carried = data[0] / 16 % 2 == 1;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (conversion == 1 || conversion == 2) {
    const std::size_t end = std::min(rest.find('\n'), rest.size());
    (conversion == 1 ? args.traffic.holding : args.traffic.busy_hour_share) =
        std::string(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  if (conversion == 3) args.traffic.unit = "ccs";
  bool second = false;
  for (std::size_t at = 0; at <= rest.size();) {
    const std::size_t end = std::min(rest.find('\n', at), rest.size());
    const std::string_view line = rest.substr(at, end - at);
    at = end + 1;
    if (line.empty() && !second) {
      second = true;
      continue;
    }
    (second ? args.second : args.first).emplace_back(line);
  }
  const auto planned = commands::plan_calculation(args);
  if (const auto* refusal = std::get_if<commands::Refusal>(&planned)) {
    if (refusal->message.empty()) fault("a refusal without a message");
    return 0;
  }
  const commands::Plan& plan = std::get<commands::Plan>(planned);
  if (plan.row_count() == 0) fault("a plan without rows");
  if (plan.row_count() > kMostRows || plan.estimated_passes() > kMostPasses) return 0;
  const commands::Table table = commands::compute_rows(plan, 2);
  if (table.rows.size() != plan.row_count()) fault("rows missing");
  if (commands::compute_rows(plan, 1).rows != table.rows) fault("threads changed the rows");
  std::size_t bytes = 0;
  for (const auto& writer : {commands::text_writer(), commands::csv_writer(),
                             commands::json_lines_writer(), commands::json_body_writer()}) {
    bytes += commands::write_table(*writer, table).size();
  }
  if (bytes == 0) fault("nothing written");
  return 0;
}
