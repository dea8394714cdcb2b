// The forces on the fragment as the accurate flight takes them: the
// calculator's drag law, air and gravity, with the coefficients the
// calculator derives from the entries, in double over time.
#pragma once

#include <cmath>
#include <span>

#include "model/run_data.h"

namespace fragtraj::flight {

inline constexpr double gravity = 9.80665;          // m/s²
inline constexpr double temperatureLapse = 0.006328;  // K/m, the model's air

// A drag factor by Mach number, to multiply the drag law's coefficient with;
// none means 1 at every speed.
class MachDrag {
 public:
  virtual ~MachDrag() = default;
  virtual double factor(double mach) const = 0;
  // The Mach numbers, rising, where the factor's slope changes: the flight
  // stops its steps there, so that no step spans a corner. None: smooth.
  virtual std::span<const double> corners() const { return {}; }
};

struct Forces {
  // Drag deceleration per squared air speed at the ground, 1/m:
  // ballistic coefficient × pressure ratio × (standard / virtual temperature)^½ × 2.7189e-4.
  double dragAtGround = 0;
  double virtualTempK = 288.15;  // the air's virtual temperature at the ground
  const MachDrag* machDrag = nullptr;

  // The density ratio's power law at HEIGHT; none above the air's top, where
  // the temperature would fall below absolute zero. (Defined here: the
  // equations of motion call it at every evaluation.)
  double densityFactor(double height) const {
    const double base = 1 - height * (temperatureLapse / virtualTempK);
    if (!(base > 0)) return 0;
    // pow's value to an ulp or two in three quarters of its time: the flight
    // is this and the speed's square root, six times a step.
    return std::exp(densityExponent * std::log(base));
  }
  // The speed of sound at HEIGHT from the virtual temperature there, m/s.
  double speedOfSound(double height) const;
  // The drag deceleration per squared air speed at HEIGHT and AIR_SPEED, 1/m.
  double dragPerSquaredSpeed(double height, double airSpeed) const {
    const double drag = dragAtGround * densityFactor(height);
    if (machDrag == nullptr || drag == 0) return drag;
    return withMachDrag(drag, height, airSpeed);
  }

  static constexpr double densityExponent = 4.4;

 private:
  double withMachDrag(double drag, double height, double airSpeed) const;
};

// The forces of a run prepared by the calculator's own preparation
// (prepareRun): its ballistic coefficient, pressure and virtual temperature.
Forces forcesOf(const RunData& prepared);

}  // namespace fragtraj::flight
