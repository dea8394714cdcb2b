// Brent's two one-dimensional searches on a bracket: the maximum of a
// function inside [a, b] and the root of one whose ends differ in sign.
// Plain numerics: no run, no I/O; the caller's function does the work.
#pragma once

#include <functional>

namespace fragtraj {

// The relative resolution of a single (2^-23): a step in x smaller than this
// share of it may not change the single that is run. The searches' RELATIVE.
inline constexpr double singleResolution = 1.0 / (1 << 23);

// The greatest value the search saw and where.
struct SearchPoint {
  double x = 0;
  double value = 0;
};

// Brent's bounded search (golden section with parabolic steps) for a maximum
// of F on [a, b], a < b. It evaluates F only strictly inside the bracket and
// stops when the maximum of a unimodal F is known to within TOLERANCE of the
// point it returns. RELATIVE adds a share of |x| to the tolerance (the
// resolution of the x actually used, say). Returns the best point it ran:
// on a jittery F that is never worse than any other point it tried.
SearchPoint maximizeInBracket(const std::function<double(double)>& f, double a, double b,
                              double tolerance, double relative = 0);

// Brent's root finder (bisection, secant and inverse quadratic steps) for F on
// [a, b] with F(a) = FA and F(b) = FB of opposite signs (or one of them 0).
// It stops at the first point where |F| <= VALUE_TOLERANCE, or when the
// bracket is narrower than X_TOLERANCE plus RELATIVE·|x|. Returns the point
// with the smallest |F| that it ran (or an end, when that is smaller).
SearchPoint findRootInBracket(const std::function<double(double)>& f, double a, double fa,
                              double b, double fb, double valueTolerance, double xTolerance,
                              double relative = 0);

}  // namespace fragtraj
