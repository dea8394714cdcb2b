// The nine results of a run, worked out from the final RunData: each value in
// its own precision, and each report row's text as the panel shows it.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/fault_state.h"
#include "model/run_data.h"

namespace fragtraj {

struct ResultValues {
  float range = 0;            // ground-fixed, range-wind drift included, m
  float yAtRange = 0;         // always 0 for a finite final height
  float departureAngle = 0;   // degrees
  float timeOfFlight = 0;     // s
  float terminalSpeed = 0;    // m/s, whole
  float terminalAngle = 0;    // degrees; negative while falling
  double deflection = 0;      // cross-wind deflection, m
  float vertexX = 0;          // m, range-wind drift included
  float vertexY = 0;          // m
  float ballisticCoefficient = 0;
};

inline constexpr std::size_t reportRowCount = 9;

struct ReportRow {
  int screenRow;
  std::string_view label;
  StatementNumber statement;  // the row's placement; its value is statement + 1
};

inline constexpr std::array<ReportRow, reportRowCount> reportRows{{
    {11, "Horizontal Range [m]     = ", 171},
    {12, "Coresponding y-Coord [m] = ", 173},
    {13, "Departure Angle [Deg.]   = ", 175},
    {14, "Time of Flight [s]       = ", 177},
    {15, "Terminal Speed [m/s]     = ", 179},
    {16, "Terminal Angle [Deg.]    = ", 181},
    {17, "Cross-Wind Deflection    = ", 183},
    {18, "Trajectory Vertex [m]    = ", 185},
    {19, "Ballistic Coefficient BC = ", 187},
}};

// Quantities of the report's rows at any state of the run, as the rows form
// them; the trajectory tables show them for every step.
// The ground-fixed horizontal position, range-wind drift included, m.
float groundPosition(const RunData& data);
// The air-relative path angle, degrees; negative while falling.
double pathAngleDegrees(const RunData& data);
// The cross-wind deflection to 3 decimals, m.
double crossWindDeflection(const RunData& data);
// The kinetic energy ½·m·v² of MASS kg at SPEED m/s (the terminal speed), J, in double.
double impactEnergy(float mass, float speed);

// Works out row ROW's value into VALUES and returns the pieces its text is
// written in after the label (each placed with fitText on the screen).
std::vector<std::string> resultPieces(const RunData& data, std::size_t row, ResultValues& values,
                                      FaultState& faults);

// The row as one text: label and pieces, trailing blanks removed.
std::string reportRowText(std::size_t row, const std::vector<std::string>& pieces);

}  // namespace fragtraj
