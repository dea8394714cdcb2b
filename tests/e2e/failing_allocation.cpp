// A test-only LD_PRELOAD library that makes allocations fail, to see every
// way out hold when memory runs out. operator new reaches malloc, so C++
// allocations fail with it. Chosen by the environment:
//   FRAGTRAJ_FAIL_ALLOCATION=N        the N-th allocation (counted from 1) fails
//   FRAGTRAJ_FAIL_ALLOCATIONS_FROM=N  every allocation from the N-th on fails
//   FRAGTRAJ_FAIL_ON_SIGURG=1         every allocation fails once SIGURG came
//   FRAGTRAJ_ALLOCATION_REPORT=PATH   "failed" is added to PATH at the first
//                                     failure, "count N" at a normal exit
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* block, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

std::atomic<unsigned long> made{0};
std::atomic<bool> failedOnce{false};
std::atomic<bool> failAll{false};
// Read once, at the first allocation: getenv itself allocates nothing.
std::atomic<int> ready{0};  // 0 not read, 1 being read, 2 read
unsigned long failOne = 0, failFrom = 0;
const char* reportPath = nullptr;

unsigned long number(const char* name) {
  const char* text = std::getenv(name);
  unsigned long value = 0;
  for (; text && *text >= '0' && *text <= '9'; ++text) value = value * 10 + static_cast<unsigned long>(*text - '0');
  return value;
}

void report(const char* line) {
  if (!reportPath) return;
  const int fd = open(reportPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, line, std::strlen(line));
  close(fd);
}

void readSettings() {
  int expected = 0;
  if (!ready.compare_exchange_strong(expected, 1)) {
    while (ready.load() != 2) {
    }
    return;
  }
  failOne = number("FRAGTRAJ_FAIL_ALLOCATION");
  failFrom = number("FRAGTRAJ_FAIL_ALLOCATIONS_FROM");
  reportPath = std::getenv("FRAGTRAJ_ALLOCATION_REPORT");
  ready.store(2);
}

// True when this allocation is to fail.
bool failHere() {
  if (ready.load(std::memory_order_acquire) != 2) readSettings();
  const unsigned long n = made.fetch_add(1) + 1;
  const bool fail = failAll.load() || n == failOne || (failFrom != 0 && n >= failFrom);
  if (fail && !failedOnce.exchange(true)) report("failed\n");
  if (fail) errno = ENOMEM;
  return fail;
}

void onSigurg(int) { failAll.store(true); }

__attribute__((constructor)) void start() {
  readSettings();
  if (number("FRAGTRAJ_FAIL_ON_SIGURG") == 1) std::signal(SIGURG, onSigurg);
}

__attribute__((destructor)) void finish() {
  char line[48];
  std::snprintf(line, sizeof line, "count %lu\n", made.load());
  report(line);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return failHere() ? nullptr : __libc_malloc(size); }

void* calloc(std::size_t count, std::size_t size) {
  return failHere() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* block, std::size_t size) {
  if (block != nullptr && size == 0) return __libc_realloc(block, 0);  // a free, not an allocation
  return failHere() ? nullptr : __libc_realloc(block, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return failHere() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) { return memalign(alignment, size); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  if (alignment % sizeof(void*) != 0 || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, size);
  if (block == nullptr) return ENOMEM;
  *result = block;
  return 0;
}

}  // extern "C"
