// The triple buffer between the program's thread and the display.
#include "console/frame_mailbox.h"

namespace fragtraj {

// Writer and reader each own one slot and trade it for the middle one by atomic exchange, so
// neither waits or touches the other's slot.
void FrameMailbox::publish(const TextScreen& screen) {
  Frame& frame = slots_[back_];
  frame.cells = screen.cells;
  frame.cursorRow = screen.cursorRow;
  frame.cursorColumn = screen.cursorColumn;
  frame.cursorVisible = screen.cursorVisible;
  back_ = middle_.exchange(back_ | freshBit, std::memory_order_acq_rel) & indexMask;
}

const Frame& FrameMailbox::latest(bool* changed) {
  const bool fresh = (middle_.load(std::memory_order_relaxed) & freshBit) != 0;
  // Swapping without the fresh bit would bring back an older frame.
  if (fresh) front_ = middle_.exchange(front_, std::memory_order_acq_rel) & indexMask;
  if (changed) *changed = fresh;
  return slots_[front_];
}

}  // namespace fragtraj
