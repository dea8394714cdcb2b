// The nine results: each formula as written, one rounding where it says so.
// They only read the run's values and store nothing back.
#include "model/results.h"

#include <cmath>

#include "base/number_format.h"
#include "model/math_operations.h"

namespace fragtraj {

// In single: the range-wind drift over the time of flight, plus x.
float groundPosition(const RunData& data) {
  const float a = data.rangeWind * data.t;
  return a + data.x;
}

double impactEnergy(float mass, float speed) {
  const double v = speed;
  return 0.5 * static_cast<double>(mass) * v * v;
}

// The single arctangent (atanf) and the single product with 180; then double,
// with the double nearest to 3.141593 (not pi).
double pathAngleDegrees(const RunData& data) {
  const float a = std::atan(data.p);
  const float b = 180 * a;
  return b / 3.141593;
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

namespace {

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

// The ground-fixed position carried along the final slope to height zero.
// Each operation rounded to single.
float horizontalRange(const RunData& data) {
  const float b = groundPosition(data);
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

// The path angle to 4 decimals, in double.
float terminalAngle(const RunData& data) {
  const double c = pathAngleDegrees(data);
  const double d = c * 10000;
  const double e = d + 0.5;
  const double f = std::floor(e) / 10000;
  return static_cast<float>(f);
}

std::vector<std::string> valuePiece(float value) { return {formatFloat32(value) + " "}; }

// "(", the rounded vertexX and a space, ",", the rounded vertexY and a space, ")".
std::vector<std::string> vertexPieces(float x, float y) {
  return {"(", formatFloat32(x) + " ", ",", formatFloat32(y) + " ", ")"};
}

}  // namespace

std::vector<std::string> resultPieces(const RunData& data, std::size_t row, ResultValues& values,
                                      FaultState& faults) {
  switch (row) {
    case 0: return valuePiece(values.range = horizontalRange(data));
    case 1: return valuePiece(values.yAtRange = correspondingHeight(data));
    case 2: return valuePiece(values.departureAngle = roundToDecimals(data.departureAngleDeg, 4));
    case 3: return valuePiece(values.timeOfFlight = roundToDecimals(data.t, 2));
    case 4: return valuePiece(values.terminalSpeed = terminalSpeed(data, faults));
    case 5: return valuePiece(values.terminalAngle = terminalAngle(data));
    case 6: return {formatFloat64(values.deflection = crossWindDeflection(data)) + " "};
    case 7:
      values.vertexX = roundToDecimals(data.vertexX, 1);
      values.vertexY = roundToDecimals(data.vertexY, 2);
      return vertexPieces(values.vertexX, values.vertexY);
    default: return valuePiece(values.ballisticCoefficient = data.ballisticCoefficient);
  }
}

std::string reportRowText(std::size_t row, const std::vector<std::string>& pieces) {
  std::string text(reportRows[row].label);
  for (const std::string& piece : pieces) text += piece;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace fragtraj
