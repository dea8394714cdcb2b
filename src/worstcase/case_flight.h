// How the worst-case searches fly a case: the calculator's run, bit for bit
// and in its singles, or the accurate flight, over time to a tolerance. The
// scan, the refinement, the envelope and the solve's probes all fly through
// this one object, and read what they need of a flight from FlownCase.
#pragma once

#include <cstddef>
#include <limits>
#include <optional>

#include "cases/case_fields.h"
#include "flight/accurate_flight.h"
#include "flight/flight_choice.h"
#include "flight/mach_drag_table.h"
#include "model/entries.h"
#include "model/run_case.h"
#include "worstcase/safety_envelope.h"

namespace fragtraj {

// One flight of a case's entries.
struct FlownCase {
  Flight flight = Flight::calculator;
  RunOutcome run;                                   // the calculator's run
  std::optional<flight::AccurateOutcome> accurate;  // or the accurate flight
  // Its range counts (a candidate for a maximum or a solution): see rangeCounts.
  bool counts = false;
  // The range, m: the calculator's single exactly, or the accurate flight's
  // double; NaN when the flight gave none.
  double range = std::numeric_limits<double>::quiet_NaN();
  const flight::MachDragTable* drag = nullptr;  // the accurate flight's table by Mach number, if any

  // The result for a record.
  CaseResult result() const {
    return accurate ? CaseResult{.accurate = &*accurate, .drag = drag} : CaseResult{&run};
  }
};

// A path's ground points, added to an envelope as the flight goes.
class CaseFlight {
 public:
  // The calculator's runs, their faults answered by POLICY.
  explicit CaseFlight(FaultPolicy policy = FaultPolicy::continueRun) : policy_(policy) {}
  // The accurate flight with OPTIONS and the drag table DRAG, if any (the
  // options' observer and cancel flag are set per flight).
  CaseFlight(const flight::AccurateOptions& options, const flight::MachDragTable* drag)
      : flight_(Flight::accurate), accurate_(options), drag_(drag) {
    accurate_.machDrag = drag;
  }

  Flight flight() const { return flight_; }
  double rtol() const { return accurate_.rtol; }

  // ENTRIES flown. With PATH, the part of the path at or above the ground is
  // added to it; with CANCEL, the flight throws RunCancelled once it is set.
  FlownCase fly(const EntryValues& entries, SafetyEnvelope* path = nullptr,
                const CancelFlag* cancel = nullptr) const;

 private:
  Flight flight_ = Flight::calculator;
  FaultPolicy policy_ = FaultPolicy::continueRun;
  flight::AccurateOptions accurate_;
  const flight::MachDragTable* drag_ = nullptr;
};

}  // namespace fragtraj
