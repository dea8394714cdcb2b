// RunData: the one record of a run, every quantity a single, in its declared
// order. Some fields change meaning in place; an anonymous union gives each
// meaning its own name over the same storage.
#pragma once

#include <array>

namespace fragtraj {

// Stage (first index) by equation (second index); row 0 and column 0 stay 0.
using IncrementTable = std::array<std::array<float, 5>, 5>;
// The weighted increment of each equation over a step; element 0 stays 0.
using WeightedIncrements = std::array<float, 5>;

struct RunData {
  IncrementTable incrementTable{};
  WeightedIncrements weightedIncrements{};
  float equationCount = 0;  // number of equations and of Runge-Kutta stages: 4
  float foregroundColour = 0;
  float backgroundColour = 0;

  // TrajectoryState. The form stores the entered speed in u and angle in p.
  float x = 0;  // horizontal coordinate, m; the independent variable
  float u = 0;  // horizontal speed relative to the air, m/s
  float p = 0;  // slope of the air-relative path
  float y = 0;  // height, m
  float t = 0;  // time of flight, s

  float departureAngleDeg = 0;
  float integrationStep = 0;  // m of horizontal distance
  union { float airTempC = 0; float airTempK; };
  float pressureMm = 0;
  union { float humidity = 0; float vapourPressure; };  // fraction, then mm Hg
  float propellantTempC = 0;
  float temperatureFactor = 0;  // (standardTempK / virtualTempK)^0.5
  float virtualTempK = 0;
  float departureSpeed = 0;
  float correctedSpeed = 0;  // for the propellant temperature
  float rangeWind = 0;       // positive along the line of fire
  union { float formCoefficient = 0; float ballisticCoefficient; };
  float crossWind = 0;
  union { float fragmentDensity = 0; float fragmentDiameter; };  // kg/m^3, then m

  // StandardConditions (with standardPropellantTempC below).
  float standardPressureMm = 0;
  float standardTempK = 0;
  float fragmentMass = 0;  // kg
  float standardPropellantTempC = 0;

  float stageIndex = 0;  // current Runge-Kutta stage, 1..4

  // StageState: where the current stage evaluates the derivatives.
  float xs = 0, us = 0, ps = 0, ys = 0, ts = 0;
  float dx = 0;  // length of the current step
  // StageIncrements: increments of u, p, y, t over dx for the latest stage.
  float k1 = 0, k2 = 0, k3 = 0, k4 = 0;
  // Derivatives at the StageState, per metre of x.
  float dudx = 0, dpdx = 0, dydx = 0, dtdx = 0;
  float v = 0;  // air-relative speed at the StageState
  float equationIndex = 0;  // equation of the weighting loop, 1..4

  // VertexPoint.
  float vertexY = 0;
  float vertexX = 0;  // includes the range-wind drift
  // Slope before the latest step, so a step that jumps over the level
  // stretch still records the vertex.
  float slopeBeforeStep = 0;
};

}  // namespace fragtraj
