// A long call of the Python module that Ctrl-C (a notebook's interrupt) still stops.
#pragma once

#include <functional>

namespace python {

// Runs work with the interpreter's lock released, on a thread of its own, while this thread
// looks now and then whether the interpreter has a signal to handle (Ctrl-C, a notebook's
// interrupt): its handler runs, stop() is called, and once work has returned the handler's
// exception (KeyboardInterrupt) is raised.
void interruptible(const std::function<void()>& work, const std::function<void()>& stop);

}  // namespace python
