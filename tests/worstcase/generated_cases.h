// Realistic cases drawn at random (a fixed seed, so every run sees the same):
// launch points, speeds, sites, fragments, winds and steps over the spans a
// user meets. The searches are held to their promises over them.
#pragma once

#include <cmath>
#include <random>
#include <vector>

#include "model/entries.h"

namespace fragtraj {

inline std::vector<EntryValues> generatedCases(int count, unsigned seed) {
  std::mt19937_64 random(seed);
  auto uniform = [&](double from, double to) {
    return static_cast<float>(std::uniform_real_distribution<double>(from, to)(random));
  };
  const float densities[] = {2700, 7800, 7860, 8900, 11340, 19300};
  const float steps[] = {0.1f, 0.5f, 1};
  std::vector<EntryValues> cases;
  for (int i = 0; i < count; ++i) {
    EntryValues e{};
    e[0] = uniform(0, 100);                                   // launch x
    e[1] = uniform(0, 1) < 0.5f ? uniform(0, 50) : 0;         // launch height
    e[2] = uniform(0, 90);                                    // angle
    e[3] = uniform(100, 1500);                                // speed
    e[4] = uniform(-20, 40);                                  // air temperature
    e[5] = uniform(-20, 40);                                  // propellant temperature
    e[6] = uniform(700, 790);                                 // pressure, mmHg
    e[7] = uniform(0, 1);                                     // humidity
    e[8] = uniform(0.3, 3);                                   // form coefficient
    e[9] = static_cast<float>(std::pow(10.0, uniform(-3, 0)));  // mass, kg
    e[10] = densities[random() % 6];
    e[11] = uniform(-15, 15);                                 // range wind
    e[12] = uniform(-15, 15);                                 // cross wind
    e[13] = steps[random() % 3];
    cases.push_back(e);
  }
  return cases;
}

}  // namespace fragtraj
