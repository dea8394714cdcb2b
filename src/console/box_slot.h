// The one hand-over of a modal box: the program's thread posts a request and
// waits; the display side shows it and posts the answer; a stop withdraws it.
// No display code here.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "base/fault_state.h"

namespace fragtraj {

class BoxSlot {
 public:
  struct OpenBox {
    MessageBoxRequest request;
    unsigned serial = 0;  // names this box when its answer is posted
  };

  // Program's thread: the box to show; replaces nothing (one box at a time).
  void post(const MessageBoxRequest& box);
  // Program's thread: the answer, once the display has posted it within `longest`.
  std::optional<BoxAnswer> waitForAnswer(std::chrono::milliseconds longest);
  // Program's thread: the box is no longer wanted (a stop); the display closes it.
  void withdraw();

  // Display side: the box waiting for its answer, if any.
  std::optional<OpenBox> open() const;
  // Display side: changes whenever a box is posted, answered or withdrawn.
  unsigned serial() const;
  // Display side: answers box `serial`; false when that box is no longer open.
  bool answer(unsigned serial, BoxAnswer answer);

 private:
  mutable std::mutex mutex_;
  std::condition_variable answered_;
  std::optional<MessageBoxRequest> request_;  // shown while set
  std::optional<BoxAnswer> answer_;           // posted, not yet taken
  unsigned serial_ = 0;
};

}  // namespace fragtraj
