// The vertex test and the stop rule on the state after a step. Single
// comparisons throughout; a not-a-number fails every one of them.
#include "model/trajectory_events.h"

#include <cmath>

#include "model/results.h"

namespace fragtraj {

namespace {

constexpr float levelSlope = 0.0001f;    // 9.999999747378752e-5
constexpr float leastStopX = 10.0f;
constexpr float greatestStopY = 0.005f;  // 0.004999999888241291

}  // namespace

// One statement per stored field, each followed by the check.
bool recordVertex(RunData& data, FaultState& faults) {
  const bool level = std::fabs(data.p) < levelSlope;
  // A coarse step can fall from above the level stretch to below it at once:
  // that step marks the vertex as well.
  const bool jumpedOver = data.p <= -levelSlope && data.slopeBeforeStep >= levelSlope;
  if (level || jumpedOver) {
    data.vertexY = data.y;
    faults.afterStatement(300);
    data.vertexX = groundPosition(data);  // drift, then position, each a single
    faults.afterStatement(301);
  }
  data.slopeBeforeStep = data.p;
  faults.afterStatement(302);
  return level || jumpedOver;
}

bool stopRuleHolds(const RunData& data) { return data.x > leastStopX && atGroundLevel(data); }

bool atGroundLevel(const RunData& data) { return data.y <= greatestStopY; }

bool goingDownUnderGround(const RunData& data) { return data.y < 0 && data.p < 0; }

bool stopRuleCanNeverHold(const RunData& data) {
  if (std::isnan(data.x) || std::isnan(data.y)) return true;
  // A step of 0 cannot move x; a backward one from x <= 10 keeps it there.
  if (data.integrationStep == 0) return true;
  if (data.x > leastStopX) return false;
  // Short of 10 m, x must grow: not backwards, and not by a step too small
  // to change it (1e-7 at x = 5, say).
  const float next = data.x + data.integrationStep;
  return data.integrationStep < 0 || next == data.x;
}

}  // namespace fragtraj
