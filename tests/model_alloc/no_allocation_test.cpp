// The integration allocates nothing: every working value lives in RunData.
// This binary replaces the global operator new to count what is asked of it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "model/model_fixture.h"
#include "model/integration_loop.h"
#include "support/scripted_host.h"

namespace {

std::atomic<long> allocations{0};

void* allocate(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace fragtraj {
namespace {

using testing::Entries;

TEST(Integration, AllocatesNothing) {
  const Entries runs[] = {
      Entries{},                                  // 45 degrees, 800 m/s, 10 g, step 0.1
      Entries{.angleDeg = 20, .rangeWind = 5, .step = 10},  // the vertex jumped over
      Entries{.angleDeg = 89, .speed = 700, .formCoefficient = 1.5f, .mass = 0.001f},  // ends in NaN
      Entries{.step = 0},
  };
  for (const Entries& entries : runs) {
    testing::TestConsole t;
    RunData data = testing::preparedRun(entries, t.console.faults());
    const long before = allocations.load();
    integrateTrajectory(data, t.console.faults());
    const long during = allocations.load() - before;
    EXPECT_EQ(during, 0) << "angle " << entries.angleDeg << ", step " << entries.step;
    EXPECT_EQ(data.stageIndex, 5.0f) << "at least one step was taken";
  }
}

TEST(Integration, CountingSeesAnAllocation) {
  const long before = allocations.load();
  auto* box = new MessageBoxRequest{};
  const long during = allocations.load() - before;
  delete box;
  EXPECT_GE(during, 1);
}

}  // namespace
}  // namespace fragtraj
