// The ordered pipeline: every item finished once, in the order read, for any
// thread count and however uneven the work; a long item does not hold the
// others back; the window's memory is the bound; a stage's exception stops
// the run and reaches the caller.
#include "parallel/ordered_pipeline.h"

#include <gtest/gtest.h>
#include <tbb/parallel_for.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "parallel/thread_count.h"

namespace fragtraj {
namespace {

struct Item {
  long number = 0;
  long result = 0;
};

// Stages over items 0 .. COUNT-1 whose result is WORK's; the finished
// numbers and results are kept in the order finished.
struct Numbered {
  explicit Numbered(long count, std::function<long(const Item&)> work) {
    stages.read = [this, count]() -> std::optional<Item> {
      if (next == count) return std::nullopt;
      ++read;
      return Item{next++, 0};
    };
    stages.work = [work](Item& item) { item.result = work(item); };
    stages.finish = [this](Item& item) {
      finished.push_back(item.number);
      results.push_back(item.result);
    };
    stages.bytes = [](const Item&) { return std::size_t{0}; };
  }
  OrderedStages<Item> stages;
  long next = 0;
  std::atomic<long> read{0};
  std::vector<long> finished, results;
};

std::vector<long> upTo(long count) {
  std::vector<long> numbers(static_cast<std::size_t>(count));
  for (long i = 0; i < count; ++i) numbers[static_cast<std::size_t>(i)] = i;
  return numbers;
}

// Work that takes from nothing to a thousand times as long, a few items the
// longest, and runs a nested parallel loop as the maximum-range scan does.
long unevenWork(const Item& item) {
  const long length = item.number % 97 == 3 ? 200000 : (item.number * 7919) % 200;
  std::atomic<long> sum{0};
  tbb::parallel_for(0L, 4L, [&](long part) {
    long local = 0;
    for (long i = part; i < length; i += 4) local += i % 13;
    sum += local;
  });
  return sum.load() + item.number;
}

TEST(OrderedPipeline, FinishesEveryItemOnceInOrderForAnyThreadCount) {
  const long count = 600;
  Numbered one(count, unevenWork);
  runInOrder(one.stages, 1);
  ASSERT_EQ(one.finished, upTo(count));
  for (const unsigned threads : {2u, 3u, 8u, usableCores()}) {
    Numbered run(count, unevenWork);
    runInOrder(run.stages, threads);
    EXPECT_EQ(run.finished, upTo(count)) << threads << " threads";
    EXPECT_EQ(run.results, one.results) << threads << " threads";
  }
  Numbered none(0, unevenWork);
  runInOrder(none.stages, 4);
  EXPECT_TRUE(none.finished.empty());
}

// The first item runs until every other item's work is done: a window of a
// few items per thread would wait for it forever. The wait has a bound only
// so that a fault fails the test instead of hanging it.
TEST(OrderedPipeline, ALongItemLetsTheThreadsGoOnWithTheItemsAfterIt) {
  if (usableCores() < 2) GTEST_SKIP() << "needs two cores";
  const long count = 2000;
  std::mutex lock;
  std::condition_variable othersDone;
  long done = 0;
  bool firstSawThemAll = false;
  Numbered run(count, [&](const Item& item) {
    std::unique_lock held(lock);
    if (item.number == 0) {
      firstSawThemAll = othersDone.wait_for(held, std::chrono::seconds(120),
                                            [&] { return done == count - 1; });
    } else if (++done == count - 1) {
      othersDone.notify_all();
    }
    return item.number;
  });
  runInOrder(run.stages, 2);
  EXPECT_TRUE(firstSawThemAll);
  EXPECT_EQ(run.finished, upTo(count));
}

TEST(OrderedPipeline, ReadingWaitsWhileTheItemsInFlightHoldTheWindow) {
  const long count = 3000;
  const std::size_t itemBytes = 1000, windowBytes = 20 * itemBytes;
  for (const unsigned threads : {1u, 2u, 4u}) {
    long finishedCount = 0, mostInFlight = 0;
    Numbered run(count, [](const Item& item) { return unevenWork(item); });
    run.stages.bytes = [&](const Item&) { return itemBytes; };
    const auto finish = run.stages.finish;
    run.stages.finish = [&](Item& item) {
      mostInFlight = std::max(mostInFlight, run.read.load() - finishedCount);
      ++finishedCount;
      finish(item);
    };
    runInOrder(run.stages, threads, windowBytes);
    EXPECT_EQ(run.finished, upTo(count)) << threads << " threads";
    // One item may be read past the bound, and one more while the last is finished.
    EXPECT_LE(mostInFlight, static_cast<long>(windowBytes / itemBytes) + 2) << threads << " threads";
  }
}

TEST(OrderedPipeline, AStageThatThrowsStopsTheRunAndTheCallerGetsItsError) {
  struct Case {
    const char* stage;
    unsigned threads;
  };
  for (const Case& c : {Case{"read", 1}, Case{"read", 4}, Case{"work", 1}, Case{"work", 4},
                        Case{"finish", 1}, Case{"finish", 4}}) {
    const std::string stage = c.stage;
    Numbered run(1000, [&](const Item& item) {
      if (stage == "work" && item.number == 37) throw std::runtime_error("work failed");
      return item.number;
    });
    const auto read = run.stages.read;
    run.stages.read = [&]() {
      if (stage == "read" && run.next == 37) throw std::runtime_error("read failed");
      return read();
    };
    const auto finish = run.stages.finish;
    run.stages.finish = [&](Item& item) {
      if (stage == "finish" && item.number == 37) throw std::runtime_error("finish failed");
      finish(item);
    };
    try {
      runInOrder(run.stages, c.threads);
      ADD_FAILURE() << c.stage << ": no exception";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(error.what(), stage + " failed");
    }
    // Nothing past the failed item is finished, and what is, is in order.
    EXPECT_LE(run.finished.size(), 37u) << c.stage << ", " << c.threads << " threads";
    EXPECT_EQ(run.finished, upTo(static_cast<long>(run.finished.size())));
  }
}

TEST(ThreadCount, NeverMoreThanTheCoresThereAre) {
  const unsigned cores = usableCores();
  EXPECT_GE(cores, 1u);
  EXPECT_EQ(threadsFor(0), cores);
  EXPECT_EQ(threadsFor(1), 1u);
  EXPECT_EQ(threadsFor(cores), cores);
  EXPECT_EQ(threadsFor(cores + 1), cores);
  EXPECT_EQ(threadsFor(999999999), cores);
}

}  // namespace
}  // namespace fragtraj
