// The interpreter's signals seen during a long call: its work runs on a thread of its own, and
// the calling thread takes the interpreter's lock now and then to let a handler run.
#include "python/interrupt.h"

#include <pybind11/pybind11.h>

#include <chrono>
#include <future>

namespace python {

namespace py = pybind11;

namespace {

// How often a call looks for a signal to handle: a stop within a few tenths of a second.
constexpr std::chrono::milliseconds kSignalLook{100};

}  // namespace

void interruptible(const std::function<void()>& work, const std::function<void()>& stop) {
  bool interrupted = false;
  {
    py::gil_scoped_release released;
    std::future<void> done = std::async(std::launch::async, work);
    while (!interrupted && done.wait_for(kSignalLook) != std::future_status::ready) {
      py::gil_scoped_acquire held;
      interrupted = PyErr_CheckSignals() != 0;
      if (interrupted) stop();
    }
    done.get();
  }
  if (interrupted) throw py::error_already_set();
}

}  // namespace python
