// The box slot: one mutex, one condition, one serial.
#include "console/box_slot.h"

namespace fragtraj {

void BoxSlot::post(const MessageBoxRequest& box) {
  std::lock_guard lock(mutex_);
  request_ = box;
  // An answer to an earlier box can still be here if it came just before that box's withdraw; it
  // must not pass for this one's.
  answer_.reset();
  ++serial_;
}

std::optional<BoxAnswer> BoxSlot::waitForAnswer(std::chrono::milliseconds longest) {
  std::unique_lock lock(mutex_);
  // An answer posted before the wait begins returns at once; on a timeout the box stays open for
  // another wait.
  answered_.wait_for(lock, longest, [this] { return answer_.has_value(); });
  std::optional<BoxAnswer> taken = answer_;
  answer_.reset();
  return taken;
}

void BoxSlot::withdraw() {
  std::lock_guard lock(mutex_);
  if (!request_) return;
  request_.reset();
  ++serial_;
}

std::optional<BoxSlot::OpenBox> BoxSlot::open() const {
  std::lock_guard lock(mutex_);
  if (!request_) return std::nullopt;
  return OpenBox{*request_, serial_};
}

unsigned BoxSlot::serial() const {
  std::lock_guard lock(mutex_);
  return serial_;
}

bool BoxSlot::answer(unsigned serial, BoxAnswer answer) {
  {
    std::lock_guard lock(mutex_);
    // Refuses a late answer to an old box: one posted as 1 and withdrawn (2) is followed by box 3,
    // so answering 1 fails.
    if (!request_ || serial != serial_) return false;
    request_.reset();
    answer_ = answer;
    ++serial_;
  }
  answered_.notify_all();
  return true;
}

}  // namespace fragtraj
