// Runge-Kutta stepping, one statement per stored field, each followed by the
// fault check. The order of every addition is the result: no reassociation.
#include "model/runge_kutta.h"

#include <cmath>

#include "model/equations_of_motion.h"
#include "model/extended_constants.h"

namespace fragtraj {

namespace {

// A table element is chosen by the whole-number value of a single index
// (halves to even); an index outside 0..4 is fault 9 and selects nothing (-1).
int tableIndex(float index, FaultState& faults) {
  if (index >= 0 && index <= 4) {
    const int truncated = static_cast<int>(index);
    if (truncated == index) return truncated;  // the usual case, without a rounding call
  }
  const float whole = std::nearbyint(index);
  if (whole >= 0 && whole <= 4) return static_cast<int>(whole);
  faults.raiseFault(subscriptOutOfRange);
  return -1;
}

void storeIncrement(RunData& data, float equation, float value, FaultState& faults) {
  const int stage = tableIndex(data.stageIndex, faults);
  const int column = tableIndex(equation, faults);
  if (stage >= 0 && column >= 0) data.incrementTable[stage][column] = value;
}

float readIncrement(const RunData& data, float stage, FaultState& faults) {
  const int row = tableIndex(stage, faults);
  const int column = tableIndex(data.equationIndex, faults);
  return row >= 0 && column >= 0 ? data.incrementTable[row][column] : 0.0f;
}

// The loop counters are singles, advanced in double and stored back.
float nextIndex(float index) { return static_cast<float>(static_cast<double>(index) + 1.0); }

void runStage(RunData& data, FaultState& faults) {
  formStageState(data, faults);
  computeDerivatives(data, faults);
  computeStageIncrements(data, faults);
  storeIncrement(data, 1, data.k1, faults);
  faults.afterStatement(224);
  storeIncrement(data, 2, data.k2, faults);
  faults.afterStatement(225);
  storeIncrement(data, 3, data.k3, faults);
  faults.afterStatement(226);
  storeIncrement(data, 4, data.k4, faults);
  faults.afterStatement(227);
}

// (K1 + 2 K2 + 2 K3 + K4) / 6 for equationIndex: three single additions (a
// doubled single is exact), then one multiplication by the extended sixth,
// rounded in extended and then once to single. A single-precision sixth would
// round many sums differently.
void weighEquation(RunData& data, FaultState& faults) {
  const float k1 = readIncrement(data, 1, faults);
  const float k2 = readIncrement(data, 2, faults);
  const float k3 = readIncrement(data, 3, faults);
  const float k4 = readIncrement(data, 4, faults);
  float sum = k1 + (k2 + k2);
  sum = sum + (k3 + k3);
  sum = sum + k4;
  const long double weighted = static_cast<long double>(sum) * oneSixth;
  const int equation = tableIndex(data.equationIndex, faults);
  if (equation >= 0) data.weightedIncrements[equation] = static_cast<float>(weighted);
  faults.afterStatement(231);
}

float weighted(const RunData& data, int equation) { return data.weightedIncrements[equation]; }

}  // namespace

void rungeKuttaStep(RunData& data, FaultState& faults) {
  // Stages 1..equationCount; the bound is read once, as a counted loop does.
  const float stageCount = data.equationCount;
  data.stageIndex = 1;
  faults.afterStatement(200);
  while (data.stageIndex <= stageCount) {
    runStage(data, faults);
    data.stageIndex = nextIndex(data.stageIndex);
    faults.afterStatement(228);
  }

  const float equationCount = data.equationCount;
  data.equationIndex = 1;
  faults.afterStatement(230);
  while (data.equationIndex <= equationCount) {
    weighEquation(data, faults);
    data.equationIndex = nextIndex(data.equationIndex);
    faults.afterStatement(232);
  }

  data.x = data.x + data.dx;
  faults.afterStatement(240);
  data.u = data.u + weighted(data, 1);
  faults.afterStatement(241);
  data.p = data.p + weighted(data, 2);
  faults.afterStatement(242);
  data.y = data.y + weighted(data, 3);
  faults.afterStatement(243);
  data.t = data.t + weighted(data, 4);
  faults.afterStatement(244);
}

namespace {

// Stage 1: the state itself; then dx for the whole step.
void formFirstStage(RunData& data, FaultState& faults) {
  data.xs = data.x;
  faults.afterStatement(201);
  data.us = data.u;
  faults.afterStatement(202);
  data.ps = data.p;
  faults.afterStatement(203);
  data.ys = data.y;
  faults.afterStatement(204);
  data.ts = data.t;
  faults.afterStatement(205);
  data.dx = data.integrationStep;
  faults.afterStatement(206);
}

// Stages 2 and 3: the state plus half the previous stage's increments, each
// sum in double (0.5 times a single is exact there) and rounded to single once.
float halfWay(float value, float increment) {
  return static_cast<float>(static_cast<double>(value) + 0.5 * static_cast<double>(increment));
}

void formMiddleStage(RunData& data, FaultState& faults) {
  data.xs = halfWay(data.x, data.dx);
  faults.afterStatement(207);
  data.us = halfWay(data.u, data.k1);
  faults.afterStatement(208);
  data.ps = halfWay(data.p, data.k2);
  faults.afterStatement(209);
  data.ys = halfWay(data.y, data.k3);
  faults.afterStatement(210);
  data.ts = halfWay(data.t, data.k4);
  faults.afterStatement(211);
}

// Stage 4: the state plus all of stage 3's increments, single additions.
void formLastStage(RunData& data, FaultState& faults) {
  data.xs = data.x + data.dx;
  faults.afterStatement(212);
  data.us = data.u + data.k1;
  faults.afterStatement(213);
  data.ps = data.p + data.k2;
  faults.afterStatement(214);
  data.ys = data.y + data.k3;
  faults.afterStatement(215);
  data.ts = data.t + data.k4;
  faults.afterStatement(216);
}

}  // namespace

void formStageState(RunData& data, FaultState& faults) {
  const float stage = data.stageIndex;
  if (stage == 1) formFirstStage(data, faults);
  if (stage == 2 || stage == 3) formMiddleStage(data, faults);
  if (stage == 4) formLastStage(data, faults);
}

void computeStageIncrements(RunData& data, FaultState& faults) {
  data.k1 = data.dudx * data.dx;
  faults.afterStatement(220);
  data.k2 = data.dpdx * data.dx;
  faults.afterStatement(221);
  data.k3 = data.dydx * data.dx;
  faults.afterStatement(222);
  data.k4 = data.dtdx * data.dx;
  faults.afterStatement(223);
}

}  // namespace fragtraj
