// Firing-site conditions and the launch state, one statement per stored field,
// each followed by the fault check. Reads and writes RunData only.
#include "model/site_conditions.h"

#include <cmath>

#include "model/extended_constants.h"
#include "model/math_operations.h"

namespace fragtraj {

namespace {

// Band limits, compared as singles.
constexpr float warmBandLow = 273.16f;
constexpr float warmBandHigh = 327.15f;
constexpr float coldBandLow = 255.15f;
constexpr float coldBandHigh = 273.15f;

// The departure angle in radians, formed anew wherever it is used. The
// constant is the ten-digit value of pi, not the nearest double to pi.
double theta(const RunData& data) {
  return static_cast<double>(data.departureAngleDeg) * 3.141592654 / 180.0;
}

// Water-vapour pressure over one band: humidity times saturation pressure.
double bandVapourPressure(float humidity, float kelvin, double exponentScale,
                          double referenceKelvin, FaultState& faults) {
  const double humidityTerm = static_cast<double>(humidity) * 7.50187;
  const double exponent = (1.0 - referenceKelvin / static_cast<double>(kelvin)) * exponentScale;
  return humidityTerm * mathExp(exponent, faults);
}

}  // namespace

void computeFragmentCoefficients(RunData& data, FaultState& faults) {
  // fragmentDiameter = 1.241 (a double) * (mass / density)^(1/3), the quotient in single.
  const float ratio = data.fragmentMass / data.fragmentDensity;
  data.fragmentDiameter = static_cast<float>(
      mathPower(static_cast<long double>(ratio), oneThird, faults) *
      static_cast<long double>(1.241));
  faults.afterStatement(124);
  // ballisticCoefficient = diameter^2 * formCoefficient * 1000 / mass, in extended, left to right.
  data.ballisticCoefficient = static_cast<float>(
      mathPower(static_cast<long double>(data.fragmentDiameter), 2.0L, faults) *
      static_cast<long double>(data.formCoefficient) * 1000.0L /
      static_cast<long double>(data.fragmentMass));
  faults.afterStatement(125);
}

namespace {

void computeAirAtSite(RunData& data, FaultState& faults) {
  data.airTempK = static_cast<float>(static_cast<double>(data.airTempC) + 273.15);
  faults.afterStatement(132);
  const float kelvin = data.airTempK;
  if (kelvin > warmBandLow && kelvin <= warmBandHigh) {
    data.vapourPressure =
        static_cast<float>(bandVapourPressure(data.humidity, kelvin, 19.04, 280.07, faults));
    faults.afterStatement(133);
  }
  if (kelvin > coldBandLow && kelvin < coldBandHigh) {
    data.vapourPressure =
        static_cast<float>(bandVapourPressure(data.humidity, kelvin, 22.024, 279.24, faults));
    faults.afterStatement(134);
  }
  // Outside both bands the entered fraction stands in for the vapour pressure.
  const double vapourTerm =
      0.3785 * static_cast<double>(data.vapourPressure) / static_cast<double>(data.pressureMm);
  data.virtualTempK = static_cast<float>(static_cast<double>(kelvin) / (1.0 - vapourTerm));
  faults.afterStatement(135);
}

// Launch u and p relative to air that moves along the line of fire at rangeWind.
void computeLaunchState(RunData& data, FaultState& faults) {
  const long double speed = data.correctedSpeed;
  const long double wind = data.rangeWind;
  // Law of cosines: S in extended, the cross term q in single, P in double.
  const long double speedSquared = mathPower(speed, 2.0L, faults);
  const long double sumOfSquares = speedSquared + mathPower(wind, 2.0L, faults);
  const float crossTerm = data.rangeWind * (data.correctedSpeed + data.correctedSpeed);
  const double projected = static_cast<double>(crossTerm) * std::cos(theta(data));
  data.u = static_cast<float>(
      mathSqrt(static_cast<double>(sumOfSquares - static_cast<long double>(projected)), faults));
  faults.afterStatement(143);  // relativeSpeed
  data.u = static_cast<float>(static_cast<double>(data.u) * std::cos(theta(data)));
  faults.afterStatement(144);
  data.p = static_cast<float>(std::tan(theta(data)));
  faults.afterStatement(145);
  const double windShare = static_cast<double>(data.rangeWind) /
                           (std::cos(theta(data)) * static_cast<double>(data.correctedSpeed));
  data.p = static_cast<float>(static_cast<double>(data.p) / (1.0 - windShare));
  faults.afterStatement(146);
}

}  // namespace

void computeSiteAndLaunchState(RunData& data, FaultState& faults) {
  data.departureAngleDeg = data.p;
  faults.afterStatement(130);
  data.departureSpeed = data.u;
  faults.afterStatement(131);
  computeAirAtSite(data, faults);
  // 0.14 % more speed per degree of propellant above standard.
  const float propellantExcess = data.propellantTempC - data.standardPropellantTempC;
  data.correctedSpeed = static_cast<float>(
      static_cast<double>(data.departureSpeed) +
      static_cast<double>(propellantExcess) * (static_cast<double>(data.departureSpeed) * 0.0014));
  faults.afterStatement(136);
  computeLaunchState(data, faults);
}

}  // namespace fragtraj
