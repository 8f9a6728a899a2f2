// The compiled part of the Python module, erlang_lines._core: the models' table as Python sees
// it, the threads of jobs= by the rule of -j, and one call of a question over rows whose values
// erlang_lines/__init__.py has broadcast. Python values become the command line's texts here,
// with the interpreter held; the rows are computed with it released.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <map>
#include <optional>
#include <string>
#include <variant>

#include "commands/model.h"
#include "commands/options.h"
#include "numbers/numtext.h"
#include "python/rows.h"
#include "python/table.h"

namespace py = pybind11;

namespace python {

namespace {

std::string_view kind_name(commands::Kind kind) {
  switch (kind) {
    case commands::Kind::loss:
      return "loss";
    case commands::Kind::load:
      return "load";
    case commands::Kind::lines:
      return "lines";
    case commands::Kind::time:
      return "time";
    case commands::Kind::share:
      break;
  }
  return "share";
}

// Each model with its options and its columns, from the table, so that the Python side offers
// a model as soon as the table has it.
py::list models() {
  py::list table;
  for (const commands::ModelDescriptor* model : commands::model_table()) {
    py::list options;
    for (const commands::ModelOption& option : model->options) {
      py::dict entry;
      entry["name"] = std::string(option.name);
      entry["flag"] = std::string(option.flag);
      entry["switch"] = option.form == commands::OptionForm::on_off;
      entry["kind"] = std::string(kind_name(option.rule));
      entry["help"] = std::string(option.help);
      options.append(entry);
    }
    py::list computed;
    for (const commands::ModelColumn& column : model->columns) {
      if (column.option == commands::kComputed) computed.append(std::string(column.name));
    }
    py::dict entry;
    entry["name"] = std::string(model->name);
    entry["options"] = options;
    entry["computed"] = computed;
    table.append(entry);
  }
  return table;
}

// The threads of jobs=, None for the command line's default; a refusal in -j's words.
unsigned threads(const py::object& jobs) {
  commands::SubcommandOptions o;
  if (!jobs.is_none()) o.jobs = py::str(jobs).cast<std::string>();
  const std::variant<unsigned, commands::Usage> n = commands::threads_of(o);
  if (const auto* usage = std::get_if<commands::Usage>(&n)) throw py::value_error(usage->message);
  return std::get<unsigned>(n);
}

// One element of an object array as the command line's text.
std::string text_of(py::handle item, const std::string& name) {
  PyObject* object = item.ptr();
  if (PyBool_Check(object)) throw py::type_error(name + " takes numbers and texts, not bool");
  if (PyUnicode_Check(object)) {
    Py_ssize_t size = 0;
    const char* bytes = PyUnicode_AsUTF8AndSize(object, &size);
    if (bytes == nullptr) throw py::error_already_set();
    return std::string(bytes, static_cast<std::size_t>(size));
  }
  if (PyFloat_Check(object)) return repr_text(PyFloat_AS_DOUBLE(object));
  if (PyIndex_Check(object)) {
    return py::str(py::reinterpret_steal<py::object>(PyNumber_Index(object))).cast<std::string>();
  }
  throw py::type_error(name + " takes numbers and texts, not " +
                       py::str(py::type::handle_of(item).attr("__name__")).cast<std::string>());
}

// A flat array as an operand: float64 and int64 read in place, objects made texts now.
Operand operand_of(const py::array& values, const std::string& name) {
  if (!(values.flags() & py::array::c_style)) throw py::value_error(name + ": not contiguous");
  const auto size = static_cast<std::size_t>(values.size());
  if (py::isinstance<py::array_t<double, 0>>(values)) {
    return {std::span<const double>(static_cast<const double*>(values.data()), size)};
  }
  if (py::isinstance<py::array_t<std::int64_t, 0>>(values)) {
    return {std::span<const std::int64_t>(static_cast<const std::int64_t*>(values.data()), size)};
  }
  if (values.dtype().kind() != 'O') throw py::type_error(name + ": float64, int64 or object only");
  std::vector<std::string> texts;
  texts.reserve(size);
  const auto* items = static_cast<PyObject* const*>(values.data());
  for (std::size_t i = 0; i < size; ++i) texts.push_back(text_of(items[i], name));
  return {std::move(texts)};
}

template <typename T>
py::array_t<T> array_of(const std::vector<T>& values) {
  return py::array_t<T>(static_cast<py::ssize_t>(values.size()), values.data());
}

py::dict result_of(const Answers& answers) {
  py::dict result;
  if (answers.refused) {
    const commands::Refusal& refusal = answers.refused->refusal;
    // The command line's words, naming the model's options as the keywords name them.
    result["refused"] = py::make_tuple(answers.refused->row, refusal.api_text(), refusal.parameter);
    return result;
  }
  if (!answers.columns.empty()) {
    py::dict cells;
    for (std::size_t c = 0; c < answers.columns.size(); ++c)
      cells[py::str(answers.columns[c])] = answers.cells[c];
    result["cells"] = cells;
    return result;
  }
  result["lines"] = array_of(answers.lines);
  result["load"] = array_of(answers.load);
  result["blocking"] = array_of(answers.blocking);
  result["erlangs"] = array_of(answers.erlangs);
  result["carried"] = array_of(answers.carried);
  result["occupancy"] = array_of(answers.occupancy);
  py::dict computed;
  for (std::size_t c = 0; c < answers.computed_names.size(); ++c) {
    computed[py::str(answers.computed_names[c])] = array_of(answers.computed[c]);
  }
  result["computed"] = computed;
  result["reason"] = array_of(answers.reason);
  result["reasons"] = answers.reasons;
  return result;
}

// The conversion's texts by their names (holding, busy_hour_share, unit), and carried.
void take_traffic(const py::dict& traffic, Request& request) {
  const auto text = [&](const char* name) -> std::optional<std::string> {
    if (!traffic.contains(name) || traffic[name].is_none()) return std::nullopt;
    return traffic[name].cast<std::string>();
  };
  request.traffic = {text("holding"), text("busy_hour_share"), text("unit")};
  request.carried = traffic.contains("carried") && traffic["carried"].cast<bool>();
}

py::dict compute(int question, const py::array& first, const py::array& second,
                 const py::dict& values, const std::vector<std::string>& switches,
                 const py::dict& traffic, unsigned threads, bool texts) {
  Request request;
  request.question = static_cast<commands::Question>(question);
  request.first = operand_of(first, std::string(first_name(request.question)));
  request.second = operand_of(second, std::string(second_name(request.question)));
  request.rows = static_cast<std::size_t>(first.size());
  if (static_cast<std::size_t>(second.size()) != request.rows) {
    throw py::value_error("the operands are not broadcast to one size");
  }
  for (const auto& [name, value] : values) {
    const std::string key = py::str(name).cast<std::string>();
    const auto array = py::reinterpret_borrow<py::array>(value);
    if (static_cast<std::size_t>(array.size()) != request.rows) {
      throw py::value_error("the operands are not broadcast to one size");
    }
    request.values.emplace_back(key, operand_of(array, key));
  }
  request.switches.insert(switches.begin(), switches.end());
  take_traffic(traffic, request);
  request.threads = threads;
  request.texts = texts;
  Answers answers;
  {
    py::gil_scoped_release released;
    answers = answer(request);
  }
  return result_of(answers);
}

// The rows' text of a REAL given as its double, to that many significant digits: what the
// command line shows of the values the module gives.
std::string significant(double x, int digits) {
  const std::optional<numbers::REAL> real = real_of(x);
  if (!real) throw py::value_error(repr_text(x) + " is not a REAL");
  if (digits < 1 || digits > numbers::kMostDigits) throw py::value_error("digits: 1 to 11");
  return std::string(numbers::significant_text(*real, digits).view());
}

}  // namespace

}  // namespace python

PYBIND11_MODULE(_core, module) {
  module.doc() = "The calculations of erlang-lines; use the package erlang_lines.";
  module.attr("__version__") = ERLANG_LINES_VERSION;
  module.def("models", &python::models, "The loss models' table.");
  module.def("significant", &python::significant, py::arg("x"), py::arg("digits"),
             "A REAL's text to so many significant digits, as the rows show it.");
  module.def("table", &python::table, py::arg("cells"), py::arg("rows"), py::arg("losses"),
             py::arg("values"), py::arg("switches"), py::arg("threads"), "A capacity table.");
  module.def("threads", &python::threads, py::arg("jobs"), "The threads of jobs=, as -j.");
  module.def("compute", &python::compute, py::arg("question"), py::arg("first"), py::arg("second"),
             py::arg("values"), py::arg("switches"), py::arg("traffic"), py::arg("threads"),
             py::arg("texts"), "One question over broadcast rows.");
}
