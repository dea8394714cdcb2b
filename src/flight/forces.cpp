/*
 * Derives the flight's drag coefficient and air temperature from a prepared run, and scales drag
 * by Mach number. forcesOf leaves machDrag null, so the plain drag law holds until a caller sets
 * one.
 */
#include "flight/forces.h"

#include <cmath>

namespace fragtraj::flight {

namespace {
constexpr double dragConstant = 2.7189e-4;
constexpr double airGasConstant = 287.05;  // J/(kg·K), dry air
constexpr double heatRatio = 1.4;
}  // namespace

double Forces::speedOfSound(double height) const {
  const double kelvin = virtualTempK - temperatureLapse * height;
  return kelvin > 0 ? std::sqrt(heatRatio * airGasConstant * kelvin) : 0;
}

double Forces::withMachDrag(double drag, double height, double airSpeed) const {
  const double sound = speedOfSound(height);
  // Without a sound speed there is no Mach number, so the drag stays unscaled. machDrag must be
  // set: dragPerSquaredSpeed checks it before calling.
  return sound > 0 ? drag * machDrag->factor(airSpeed / sound) : drag;
}

Forces forcesOf(const RunData& d) {
  Forces forces;
  const double pressureRatio =
      static_cast<double>(d.pressureMm) / static_cast<double>(d.standardPressureMm);
  const double temperatureFactor =
      std::sqrt(static_cast<double>(d.standardTempK) / static_cast<double>(d.virtualTempK));
  forces.dragAtGround =
      static_cast<double>(d.ballisticCoefficient) * pressureRatio * temperatureFactor * dragConstant;
  forces.virtualTempK = d.virtualTempK;
  return forces;
}

}  // namespace fragtraj::flight
