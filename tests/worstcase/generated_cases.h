// Realistic cases drawn at random (a fixed seed, so every run sees the same):
// launch points, speeds, sites, fragments, winds and steps over the spans a
// user meets. The searches are held to their promises over them.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "model/entries.h"

namespace fragtraj {

// COUNT cases from SEED, thrown at ANGLE_FROM to ANGLE_TO degrees.
inline std::vector<EntryValues> generatedCases(int count, unsigned seed, float angleFrom = 0,
                                               float angleTo = 90) {
  std::mt19937_64 random(seed);
  auto uniform = [&](double from, double to) {
    return static_cast<float>(std::uniform_real_distribution<double>(from, to)(random));
  };
  const float densities[] = {2700, 7800, 7860, 8900, 11340, 19300};
  const float steps[] = {0.1f, 0.5f, 1};
  std::vector<EntryValues> cases;
  for (int i = 0; i < count; ++i) {
    const float launchY = uniform(0, 1) < 0.5f ? uniform(0, 50) : 0;
    // Launch x, height, angle, speed, air and propellant temperature, pressure
    // (mmHg), humidity, form coefficient, mass (kg), density, range and cross
    // wind, step: a braced list is evaluated in order, so the draws are too.
    cases.push_back({uniform(0, 100), launchY, uniform(angleFrom, angleTo), uniform(100, 1500),
                     uniform(-20, 40), uniform(-20, 40), uniform(700, 790), uniform(0, 1),
                     uniform(0.3, 3), static_cast<float>(std::pow(10.0, uniform(-3, 0))),
                     densities[random() % 6], uniform(-15, 15), uniform(-15, 15),
                     steps[random() % 3]});
  }
  return cases;
}

}  // namespace fragtraj
