#include "parallel/thread_count.h"

#include <tbb/info.h>

#include <algorithm>

namespace fragtraj {

unsigned usableCores() {
  // oneTBB reads the affinity mask (and the control groups' quota), as the
  // pool it builds is limited by them.
  return static_cast<unsigned>(std::max(1, tbb::info::default_concurrency()));
}

unsigned threadsFor(unsigned asked) {
  const unsigned cores = usableCores();
  return asked == 0 ? cores : std::min(asked, cores);
}

}  // namespace fragtraj
