// A direct transcription of the equations of motion and one Runge-Kutta step,
// every power through mathPower: the yardstick for the faster product forms,
// shared by the identity tests and the integration benchmark.
#pragma once

#include "base/fault_state.h"
#include "model/equations_of_motion.h"
#include "model/extended_constants.h"
#include "model/math_operations.h"
#include "model/runge_kutta.h"
#include "model/run_data.h"

namespace fragtraj::reference {

// Computes the slopes of u, p, y and t over x from the stage values us, ps and ys, and builds one
// four-stage step on them. The step fills a row of increments per stage, weights the rows 1, 2, 2,
// 1, and only then moves x, u, p, y and t. Sums run in double or long double and narrow to float
// at each store, so the places of rounding are part of the result. Each slope is followed by
// afterStatement with a statement number, which lets faults be compared too.
inline void computeDerivativesAsWritten(RunData& d, FaultState& f) {
  d.temperatureFactor = static_cast<float>(
      mathPower(static_cast<long double>(d.standardTempK / d.virtualTempK), 0.5L, f));
  f.afterStatement(194);
  d.v = static_cast<float>(
      static_cast<double>(d.us) *
      mathSqrt(static_cast<double>(mathPower(static_cast<long double>(d.ps), 2.0L, f) + 1.0L), f));
  f.afterStatement(195);
  const float a = ((-d.ballisticCoefficient) * (d.pressureMm / d.standardPressureMm)) *
                  d.temperatureFactor;
  // The ratio is 1 at ys = 0 and falls with height: 288.15 K and 10000 m give (288.15 - 63.28) /
  // 288.15, about 0.78.
  const double densityRatio =
      (static_cast<double>(d.virtualTempK) - 0.006328 * static_cast<double>(d.ys)) /
      static_cast<double>(d.virtualTempK);
  long double drag = static_cast<long double>(a);
  drag = drag * mathPower(static_cast<long double>(densityRatio), static_cast<long double>(4.4), f);
  drag = drag * static_cast<long double>(2.7189);
  drag = drag * mathPower(10.0L, -4.0L, f);
  // Squaring v and then dividing by it leaves one factor of v, but with its own roundings; v = 0
  // gives 0 / 0, not a number.
  drag = drag * mathPower(static_cast<long double>(d.v), 2.0L, f);
  drag = drag / static_cast<long double>(d.v);
  d.dudx = static_cast<float>(drag);
  f.afterStatement(197);
  d.dpdx = static_cast<float>(static_cast<long double>(-9.80665) /
                              mathPower(static_cast<long double>(d.us), 2.0L, f));
  f.afterStatement(198);
  d.dydx = d.ps;
  f.afterStatement(199);
  d.dtdx = 1.0f / d.us;
  f.afterStatement(196);
}

// One step as written, for equationCount = 4 (the table indexes stay in range).
inline void rungeKuttaStepAsWritten(RunData& d, FaultState& f) {
  const float count = d.equationCount;
  // The callees get no stage argument, so the stage reaches them through d.
  for (d.stageIndex = 1; d.stageIndex <= count;
       d.stageIndex = static_cast<float>(static_cast<double>(d.stageIndex) + 1.0)) {
    formStageState(d, f);
    computeDerivativesAsWritten(d, f);
    computeStageIncrements(d, f);
    const int s = static_cast<int>(d.stageIndex);
    d.incrementTable[s][1] = d.k1;
    d.incrementTable[s][2] = d.k2;
    d.incrementTable[s][3] = d.k3;
    d.incrementTable[s][4] = d.k4;
  }
  for (d.equationIndex = 1; d.equationIndex <= count;
       d.equationIndex = static_cast<float>(static_cast<double>(d.equationIndex) + 1.0)) {
    const int e = static_cast<int>(d.equationIndex);
    const auto& k = d.incrementTable;
    // Increments 1, 2, 3, 4 add up as 5, 11, 15 and give 2.5; another order could round
    // differently.
    float sum = k[1][e] + (k[2][e] + k[2][e]);
    sum = sum + (k[3][e] + k[3][e]);
    sum = sum + k[4][e];
    d.weightedIncrements[e] = static_cast<float>(static_cast<long double>(sum) * oneSixth);
  }
  d.x = d.x + d.dx;
  d.u = d.u + d.weightedIncrements[1];
  d.p = d.p + d.weightedIncrements[2];
  d.y = d.y + d.weightedIncrements[3];
  d.t = d.t + d.weightedIncrements[4];
}

}  // namespace fragtraj::reference
