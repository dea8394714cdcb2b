// The single-writer, single-reader key ring.
#include "console/key_queue.h"

namespace fragtraj {

bool KeyQueue::push(Key key) {
  const unsigned write = writePosition_.load(std::memory_order_relaxed);
  // One slot stays unused so that equal positions can only mean empty: with write at 15 and read
  // at 0, next gives 0 and the key is refused. The acquire pairs with pop's release, so a slot is
  // refilled only after its old key was copied out.
  if (next(write) == readPosition_.load(std::memory_order_acquire)) return false;
  slots_[write] = key;
  writePosition_.store(next(write), std::memory_order_release);  // publishes the slot
  notifyMoved();
  return true;
}

std::optional<Key> KeyQueue::pop() {
  const unsigned read = readPosition_.load(std::memory_order_relaxed);
  if (read == writePosition_.load(std::memory_order_acquire)) return std::nullopt;
  const Key key = slots_[read];
  readPosition_.store(next(read), std::memory_order_release);  // frees the slot
  notifyMoved();
  return key;
}

void KeyQueue::clear() {
  // A key pushed after this load of the write position stays queued.
  readPosition_.store(writePosition_.load(std::memory_order_acquire), std::memory_order_release);
}

bool KeyQueue::empty() const {
  return readPosition_.load(std::memory_order_acquire) ==
         writePosition_.load(std::memory_order_acquire);
}

bool KeyQueue::full() const {
  return next(writePosition_.load(std::memory_order_acquire)) ==
         readPosition_.load(std::memory_order_acquire);
}

void KeyQueue::notifyMoved() {
  // Taken and let go, so a waiter between its test and its wait is not passed by.
  { const std::lock_guard lock(waitMutex_); }
  // Both waits share this condition variable, each with its own test, so all waiters are woken.
  moved_.notify_all();
}

void KeyQueue::waitForKey(std::chrono::milliseconds timeout) {
  std::unique_lock lock(waitMutex_);
  // A key already queued ends this at once; a timeout returns just the same, so the caller still
  // has to see whether pop gives a key.
  moved_.wait_for(lock, timeout, [this] { return !empty(); });
}

void KeyQueue::waitForRoom(std::chrono::milliseconds timeout) {
  std::unique_lock lock(waitMutex_);
  moved_.wait_for(lock, timeout, [this] { return !full(); });
}

}  // namespace fragtraj
