// Items read in order, worked on every thread, finished in the order read:
// the same bytes out for any thread count. What bounds the items in flight
// is the memory they hold, not their number, so one long item never stalls
// the others: while it runs, the threads go on with the items after it and
// their results wait for it, up to the window's bytes.
#pragma once

#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>

namespace fragtraj {

// The memory the items read and not yet finished may hold before reading waits.
inline constexpr std::size_t orderedWindowBytes = std::size_t{64} << 20;

template <class Item>
struct OrderedStages {
  std::function<std::optional<Item>()> read;  // one at a time, in order; nullopt at the end
  std::function<void(Item&)> work;            // on any thread, for many items at once
  std::function<void(Item&)> finish;          // one at a time, in the order read
  std::function<std::size_t(const Item&)> bytes;  // what an item holds, beyond its own size
};

template <class Item>
class OrderedPipeline {
 public:
  OrderedPipeline(const OrderedStages<Item>& stages, std::size_t windowBytes)
      : stages_(stages), windowBytes_(windowBytes) {}

  // Every item through the stages on THREADS threads (at least 1); throws
  // the first exception a stage threw, once every thread has stopped.
  void run(unsigned threads) {
    tbb::task_arena arena(static_cast<int>(threads));
    arena.execute([&] {
      tbb::task_group group;
      for (unsigned i = 0; i < threads; ++i) group.run([this] { serve(); });
      group.wait();
    });
    if (error_) std::rethrow_exception(error_);
  }

 private:
  struct Slot {
    explicit Slot(Item&& read) : item(std::move(read)) {}
    Item item;
    std::size_t bytes = 0;
    bool done = false;
  };

  // One thread's share: read the next item when the window has room, work
  // on it, then finish whatever is done at the window's front.
  void serve() {
    std::unique_lock lock(mutex_);
    while (!error_) {
      if (!ended_ && !reading_ && held_ < windowBytes_) {
        if (Slot* slot = readNext(lock)) workOn(*slot, lock);
        continue;
      }
      if (ended_) return;  // what is still in flight, its own threads finish
      wake_.wait(lock);
    }
  }

  Slot* readNext(std::unique_lock<std::mutex>& lock) {
    reading_ = true;
    std::optional<Item> item;
    guarded(lock, [&] { item = stages_.read(); });
    reading_ = false;
    wake_.notify_all();
    if (error_) return nullptr;
    if (!item) {
      ended_ = true;
      return nullptr;
    }
    // A deque keeps its elements in place as it grows at the back.
    Slot& slot = window_.emplace_back(std::move(*item));
    slot.bytes = sizeof(Slot) + stages_.bytes(slot.item);
    held_ += slot.bytes;
    return &slot;
  }

  void workOn(Slot& slot, std::unique_lock<std::mutex>& lock) {
    // Isolated, so that a thread waiting inside the work for work of its
    // own (a nested parallel loop) takes up no other thread's share.
    guarded(lock, [&] { tbb::this_task_arena::isolate([&] { stages_.work(slot.item); }); });
    const std::size_t bytes = sizeof(Slot) + stages_.bytes(slot.item);
    held_ = held_ - slot.bytes + bytes;
    slot.bytes = bytes;
    slot.done = true;
    finishFront(lock);
  }

  // The items done at the front, in order, by one thread at a time; another
  // thread's item done meanwhile is seen on the next look at the front.
  void finishFront(std::unique_lock<std::mutex>& lock) {
    if (finishing_) return;
    finishing_ = true;
    while (!error_ && !window_.empty() && window_.front().done) {
      Slot& front = window_.front();
      guarded(lock, [&] { stages_.finish(front.item); });
      held_ -= front.bytes;
      window_.pop_front();
      wake_.notify_all();
    }
    finishing_ = false;
  }

  // STEP with the lock let go; what it throws is kept, and stops every thread.
  template <class Step>
  void guarded(std::unique_lock<std::mutex>& lock, Step&& step) {
    lock.unlock();
    std::exception_ptr thrown;
    try {
      step();
    } catch (...) {
      thrown = std::current_exception();
    }
    lock.lock();
    if (thrown && !error_) {
      error_ = thrown;
      wake_.notify_all();
    }
  }

  const OrderedStages<Item>& stages_;
  const std::size_t windowBytes_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Slot> window_;  // read and not yet finished, in order
  std::size_t held_ = 0;     // their bytes
  bool reading_ = false;
  bool finishing_ = false;
  bool ended_ = false;
  std::exception_ptr error_;
};

// Every item of STAGES.read through the stages on THREADS threads (at least 1).
template <class Item>
void runInOrder(const OrderedStages<Item>& stages, unsigned threads,
                std::size_t windowBytes = orderedWindowBytes) {
  OrderedPipeline<Item>(stages, windowBytes).run(threads);
}

}  // namespace fragtraj
