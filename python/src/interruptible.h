// Work that Ctrl-C can stop. Python runs its signal handlers only on its
// main thread and only when that thread looks, so the work runs on a thread
// of its own while the calling thread waits with the interpreter's lock
// released, taking it every few milliseconds only to let Python look at
// signals. A handler that raises (Ctrl-C: KeyboardInterrupt) sets the work's
// cancel flag; once the work has stopped the exception is raised to the caller.
#pragma once

#include <pybind11/pybind11.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "model/run_case.h"

namespace fragtraj::python {

namespace py = pybind11;

// How often the calling thread looks at signals while the work runs.
inline constexpr std::chrono::milliseconds signalLook{20};

// Runs WORK(cancel), which must not touch Python, and rethrows what it threw;
// raises the signal's exception instead when a handler raised one. Call with
// the interpreter's lock held.
template <typename Work>
void runInterruptibly(Work&& work) {
  CancelFlag cancel{false};
  std::exception_ptr failure;
  std::mutex lock;
  std::condition_variable finished;
  bool done = false;
  bool interrupted = false;
  {
    py::gil_scoped_release unlocked;
    std::thread worker([&] {
      try {
        work(static_cast<const CancelFlag&>(cancel));
      } catch (...) {
        failure = std::current_exception();
      }
      const std::lock_guard guard(lock);
      done = true;
      finished.notify_one();
    });
    std::unique_lock waiting(lock);
    while (!finished.wait_for(waiting, signalLook, [&] { return done; })) {
      if (interrupted) continue;  // cancelled: only the end is awaited now
      waiting.unlock();
      {
        py::gil_scoped_acquire locked;
        // The exception stays set on this thread until it is raised below.
        interrupted = PyErr_CheckSignals() != 0;
      }
      if (interrupted) cancel.store(true, std::memory_order_relaxed);
      waiting.lock();
    }
    waiting.unlock();
    worker.join();
  }
  if (interrupted) throw py::error_already_set();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace fragtraj::python
