// The accurate flight's check: ok when the step control met the tolerance
// all the way and the landing was found; unconverged with the reason when
// not; implausible where the entries give no physical flight or a rule of
// physics is broken.
#pragma once

#include "flight/path_integration.h"
#include "base/fault_state.h"
#include "model/run_check.h"

namespace fragtraj::flight {

// Before the flight: the preparation of the entries without a fault (FIRST_FAULT,
// the statement of the first, 0 for none), the forces and the launch numbers,
// the drag not negative and the air above absolute zero.
RunCheck checkPreparation(const Forces& forces, const LaunchState& launch,
                          StatementNumber firstFault);

// After it: how it ended, and the energy bound at the landing.
RunCheck checkFlight(const Integration& flown, const LaunchState& launch,
                     const IntegrationOptions& options);

}  // namespace fragtraj::flight
