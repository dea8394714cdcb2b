// The accurate flight of a spread of cases, its results at full precision.
// Built twice, with products and sums fused and with each rounded apart:
//   flight_probe_fused > fused.txt && flight_probe_unfused fused.txt
// The second reads the first's figures and fails where one differs by more
// than the flight's own tolerance.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "flight/accurate_flight.h"

namespace {

using fragtraj::EntryValues;
using fragtraj::flight::AccurateOutcome;
using fragtraj::flight::AccurateResults;
using fragtraj::flight::flyAccurate;

std::vector<double> figures(const AccurateResults& r) {
  return {r.range,     r.yAtRange, r.timeOfFlight, r.terminalSpeed, r.terminalAngle,
          r.deflection, r.vertexX, r.vertexY,      r.impactSpeed};
}

// Heights, angles, speeds, forms and winds from a ground throw to a long
// steep climb into a cross wind.
std::vector<std::vector<double>> flown() {
  std::vector<std::vector<double>> all;
  for (const float angle : {-30.0f, 5.0f, 30.0f, 45.0f, 80.0f})
    for (const float speed : {50.0f, 400.0f, 1500.0f})
      for (const float form : {0.0f, 1.0f, 2.5f}) {
        const EntryValues e{5, 10, angle, speed, 15, 21, 760, 0.5f, form, 0.01f, 7800, 6, -4, 0.1f};
        const AccurateOutcome out = flyAccurate(e);
        all.push_back(figures(out.values));
      }
  return all;
}

int compare(const char* path, const std::vector<std::vector<double>>& ours) {
  std::ifstream in(path);
  std::string line;
  std::size_t row = 0, differ = 0;
  double worst = 0;
  while (std::getline(in, line)) {
    if (row >= ours.size()) break;
    std::istringstream fields(line);
    for (const double mine : ours[row]) {
      double theirs = 0;
      if (!(fields >> theirs)) {
        std::fprintf(stderr, "%s: row %zu is short\n", path, row + 1);
        return 1;
      }
      if (theirs != mine) ++differ;
      worst = std::fmax(worst, std::fabs(theirs - mine) / std::fmax(std::fabs(mine), 1.0));
    }
    ++row;
  }
  if (row != ours.size()) {
    std::fprintf(stderr, "%s: %zu flights where %zu were flown\n", path, row, ours.size());
    return 1;
  }
  std::printf("%zu flights, %zu figures not bit for bit the same, worst relative difference %.3g\n",
              row, differ, worst);
  // A fused rounding moves a figure by units in the last place, or, where it
  // tips a step's acceptance, by the step's error: within the tolerance.
  return worst <= fragtraj::flight::defaultRtol ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::vector<double>> ours = flown();
  if (argc > 1) return compare(argv[1], ours);
  for (const std::vector<double>& row : ours) {
    for (const double x : row) std::printf("%.17g ", x);
    std::printf("\n");
  }
  return 0;
}
