// How many threads a run gets: what was asked, never more than the cores this
// process may use (its affinity mask, so a `taskset` run counts).
#pragma once

namespace fragtraj {

// The cores this process may run on.
unsigned usableCores();

// ASKED threads (0: all of them), at most usableCores(). More threads than
// cores would only wait for one another, and the thread pool refuses them
// with a warning of its own; the output is the same for any count, so the
// cap is silent.
unsigned threadsFor(unsigned asked);

}  // namespace fragtraj
