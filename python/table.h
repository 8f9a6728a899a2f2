// The capacity table of the Python module (commands/table.h) as Python's values.
#pragma once

#include <pybind11/pybind11.h>

#include <map>
#include <string>
#include <vector>

namespace python {

// The table of the question that its cells answer (load: lines down the side; lines: loads),
// each value and loss as the command line's text; the losses empty for the published grades.
// A dict of its side, losses, title, the rows' heads, each cell's text and value (-1 or NaN
// without an answer) and reason, or {"refused": (0, message, parameter)}.
pybind11::dict table(int cells, const std::vector<std::string>& rows,
                     const std::vector<std::string>& losses,
                     const std::map<std::string, std::string>& values,
                     const std::vector<std::string>& switches, unsigned threads);

}  // namespace python
