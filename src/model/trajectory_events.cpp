// The vertex test and the stop rule on the state after a step. Single
// comparisons throughout; a not-a-number fails every one of them.
#include "model/trajectory_events.h"

#include <cmath>

namespace fragtraj {

namespace {

constexpr float levelSlope = 0.0001f;    // 9.999999747378752e-5
constexpr float leastStopX = 10.0f;
constexpr float greatestStopY = 0.005f;  // 0.004999999888241291

// One statement per stored field; afterStatement is the check after each.
template <class AfterStatement>
void recordVertexThen(RunData& data, AfterStatement afterStatement) {
  const bool level = std::fabs(data.p) < levelSlope;
  // A coarse step can fall from above the level stretch to below it at once:
  // that step marks the vertex as well.
  const bool jumpedOver = data.p <= -levelSlope && data.slopeBeforeStep >= levelSlope;
  if (level || jumpedOver) {
    data.vertexY = data.y;
    afterStatement(300);
    data.vertexX = data.t * data.rangeWind + data.x;  // drift, then position, each a single
    afterStatement(301);
  }
  data.slopeBeforeStep = data.p;
  afterStatement(302);
}

}  // namespace

void recordVertex(RunData& data, FaultState& faults) {
  recordVertexThen(data, [&faults](StatementNumber n) { faults.afterStatement(n); });
}

void recordVertex(RunData& data) {
  recordVertexThen(data, [](StatementNumber) {});
}

bool stopRuleHolds(const RunData& data) {
  const bool pastLeastX = data.x > leastStopX;
  const bool downToGround = data.y <= greatestStopY;
  return pastLeastX && downToGround;
}

bool stopRuleCanNeverHold(const RunData& data) {
  if (std::isnan(data.x) || std::isnan(data.y)) return true;
  // A step of 0 cannot move x; a backward one from x <= 10 keeps it there.
  if (data.integrationStep == 0) return true;
  return data.integrationStep < 0 && data.x <= leastStopX;
}

}  // namespace fragtraj
