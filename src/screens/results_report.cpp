// The results report: the "RESULTS:" panel and nine labelled rows worked out
// from the final RunData. It only reads the run's values and stores nothing back.
#include "screens/results_report.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "console/number_format.h"
#include "model/math_operations.h"
#include "screens/panel.h"

namespace fragtraj {
namespace {

constexpr int labelColumn = 25;

// v to k decimals: the product with the single 10^k is a single, then
// widened; the half, the floor and the division are double, so halves go
// towards +infinity (-0.125 gives -0.12); the quotient is rounded to single.
float roundToDecimals(float v, int k) {
  float scale = 1;
  for (int i = 0; i < k; ++i) scale *= 10;  // exact for the k used here
  const float product = v * scale;
  const double widened = product;
  return static_cast<float>(std::floor(widened + 0.5) / static_cast<double>(scale));
}

// The ground-fixed position, range-wind drift included, carried along the
// final slope to height zero. Each operation rounded to single.
float horizontalRange(const RunData& data) {
  const float a = data.rangeWind * data.t;
  const float b = a + data.x;
  const float c = data.y / data.p;
  const float range = b - c;
  return roundToDecimals(range, 2);
}

// Zero for every finite height; NaN for an infinite or NaN one.
float correspondingHeight(const RunData& data) { return data.y - data.y; }

// Extended throughout, then one rounding to single. The exponent 2 is whole
// and the second base at least 1, so neither power can fault.
float terminalSpeed(const RunData& data, FaultState& faults) {
  long double s = mathPower(data.p, 2, faults);
  s = s + 1;
  s = mathPower(s, 0.5L, faults);
  s = s * data.u;
  s = s + 0.5L;
  s = std::floor(s);
  return static_cast<float>(s);
}

// The single arctangent (atanf) and the single product with 180; then double,
// with the double nearest to 3.141593 (not pi), to 4 decimals.
float terminalAngle(const RunData& data) {
  const float a = std::atan(data.p);
  const float b = 180 * a;
  const double c = b / 3.141593;
  const double d = c * 10000;
  const double e = d + 0.5;
  const double f = std::floor(e) / 10000;
  return static_cast<float>(f);
}

// All double, the singles widened exactly: the time of flight less the time
// the departure speed's horizontal part takes to cover x, times the cross
// wind, to 3 decimals. The result stays a double.
double crossWindDeflection(const RunData& data) {
  const double a = 3.14159265 * data.departureAngleDeg;
  const double b = a / 180;
  const double c = std::cos(b);
  const double d = c * data.departureSpeed;
  const double e = data.x / d;
  const double f = data.t - e;
  const double g = data.crossWind * f;
  const double h = g * 1000;
  const double q = 0.5 + h;
  return std::floor(q) / 1000;
}

std::vector<std::string> valuePiece(const std::string& text) { return {text + " "}; }

// "(", the rounded vertexX and a space, ",", the rounded vertexY and a space, ")".
std::vector<std::string> vertexPieces(const RunData& data) {
  return {"(", formatFloat32(roundToDecimals(data.vertexX, 1)) + " ", ",",
          formatFloat32(roundToDecimals(data.vertexY, 2)) + " ", ")"};
}

void printPiece(Console& console, std::string_view piece) {
  console.fitText(static_cast<int>(piece.size()));
  console.writeText(piece, false);
}

// Two statements: the cursor to the row's label column; then the label, the
// value pieces and the line end, the value being worked out after the label
// is printed.
template <typename ValuePieces>
void printRow(Console& console, int row, std::string_view label, StatementNumber statement,
              ValuePieces valuePieces) {
  console.placeCursor(row, labelColumn);
  console.faults().afterStatement(statement);
  printPiece(console, label);
  for (const std::string& piece : valuePieces()) printPiece(console, piece);
  console.writeText("", true);
  console.faults().afterStatement(statement + 1);
}

}  // namespace

// Statements 170-188: the panel, then two for each row.
void printResults(const RunData& data, Console& console) {
  FaultState& faults = console.faults();
  const float top = 6, left = 20, bottom = 22, right = 72;
  drawPanel(console, data.foregroundColour, data.backgroundColour, top, left, bottom, right,
            "RESULTS:");
  faults.afterStatement(170);

  const auto single = [](float value) { return valuePiece(formatFloat32(value)); };
  printRow(console, 11, "Horizontal Range [m]     = ", 171,
           [&] { return single(horizontalRange(data)); });
  printRow(console, 12, "Coresponding y-Coord [m] = ", 173,
           [&] { return single(correspondingHeight(data)); });
  printRow(console, 13, "Departure Angle [Deg.]   = ", 175,
           [&] { return single(roundToDecimals(data.departureAngleDeg, 4)); });
  printRow(console, 14, "Time of Flight [s]       = ", 177,
           [&] { return single(roundToDecimals(data.t, 2)); });
  printRow(console, 15, "Terminal Speed [m/s]     = ", 179,
           [&] { return single(terminalSpeed(data, faults)); });
  printRow(console, 16, "Terminal Angle [Deg.]    = ", 181,
           [&] { return single(terminalAngle(data)); });
  printRow(console, 17, "Cross-Wind Deflection    = ", 183,
           [&] { return valuePiece(formatFloat64(crossWindDeflection(data))); });
  printRow(console, 18, "Trajectory Vertex [m]    = ", 185, [&] { return vertexPieces(data); });
  printRow(console, 19, "Ballistic Coefficient BC = ", 187,
           [&] { return single(data.ballisticCoefficient); });
  // The cursor now stands at row 20, column 1.
}

}  // namespace fragtraj
