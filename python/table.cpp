// The capacity table of the Python module: the side's values and the losses as the command
// line's texts, planned and computed by commands/table.h with the interpreter's lock released;
// each cell as its text and as the value its text reads (a load cell is load's answer, whose
// REAL is that of its five digits).
#include "python/table.h"

#include <pybind11/stl.h>

#include <limits>
#include <optional>
#include <variant>

#include "commands/table.h"
#include "numbers/numtext.h"
#include "python/rows.h"

namespace python {

namespace py = pybind11;

namespace {

using Planned = std::variant<commands::TablePlan, commands::Refusal>;

py::dict table_of(const commands::CapacityTable& table) {
  const bool counts = table.side == "load";  // a table of the lines each load needs
  py::list heads, cells, values, reasons;
  for (const commands::TableRow& row : table.rows) {
    heads.append(row.head);
    py::list row_cells, row_values, row_reasons;
    for (std::size_t c = 0; c < row.cells.size(); ++c) {
      const commands::Cell& cell = row.cells[c];
      row_cells.append(cell.value_or(""));
      row_reasons.append(c < row.reasons.size() ? row.reasons[c] : "");
      if (!cell) {
        row_values.append(counts
                              ? py::object(py::int_(-1))
                              : py::object(py::float_(std::numeric_limits<double>::quiet_NaN())));
      } else if (counts) {
        row_values.append(py::int_(std::stoll(*cell)));
      } else {
        row_values.append(py::float_(real_value(numbers::TEXTTOREAL(*cell).value)));
      }
    }
    cells.append(row_cells);
    values.append(row_values);
    reasons.append(row_reasons);
  }
  py::dict result;
  result["side"] = table.side;
  result["losses"] = table.losses;
  result["title"] = table.title;
  result["rows"] = heads;
  result["cells"] = cells;
  result["values"] = values;
  result["reasons"] = reasons;
  return result;
}

}  // namespace

py::dict table(int cells, const std::vector<std::string>& rows,
               const std::vector<std::string>& losses,
               const std::map<std::string, std::string>& values,
               const std::vector<std::string>& switches, unsigned threads) {
  commands::TableArguments args{static_cast<commands::Question>(cells), rows, losses, {}};
  args.model.values.insert(values.begin(), values.end());
  args.model.switches.insert(switches.begin(), switches.end());
  std::optional<Planned> planned;
  std::optional<commands::CapacityTable> computed;
  {
    py::gil_scoped_release released;
    planned.emplace(commands::plan_table(args));
    if (const auto* plan = std::get_if<commands::TablePlan>(&*planned)) {
      computed.emplace(commands::compute_table(*plan, threads));
    }
  }
  if (const auto* refusal = std::get_if<commands::Refusal>(&*planned)) {
    py::dict result;
    result["refused"] = py::make_tuple(0, refusal->api_text(), refusal->parameter);
    return result;
  }
  return table_of(*computed);
}

}  // namespace python
