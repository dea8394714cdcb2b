// Brent's searches, written after his book's localmin and zero, with the
// best point seen kept apart from the search state: the functions searched
// here carry rounding jitter, and the caller wants what was actually run.
#include "worstcase/bounded_search.h"

#include <algorithm>
#include <cmath>

namespace fragtraj {

SearchPoint maximizeInBracket(const std::function<double(double)>& f, double a, double b,
                              double tolerance, double relative) {
  const double golden = 0.5 * (3.0 - std::sqrt(5.0));  // the golden section's smaller share
  SearchPoint best;
  bool haveBest = false;
  // Minimises -f; keeps the first of equal maxima.
  auto g = [&](double x) {
    const double value = f(x);
    if (!haveBest || value > best.value || (std::isnan(best.value) && !std::isnan(value))) {
      best = {x, value};
      haveBest = true;
    }
    return std::isnan(value) ? HUGE_VAL : -value;
  };
  // The minimum is within 2·half of x at the end; a floor keeps a tolerance
  // of 0 from searching forever.
  const double half = std::max(0.5 * tolerance, 1e-12 * (b - a));
  double lo = a, hi = b;
  double x = lo + golden * (hi - lo);
  double w = x, v = x;
  double fx = g(x), fw = fx, fv = fx;
  double d = 0, e = 0;  // the latest step and the one before it
  for (;;) {
    const double middle = 0.5 * (lo + hi);
    const double tol = relative * std::fabs(x) + half;
    const double tol2 = 2 * tol;
    if (std::fabs(x - middle) <= tol2 - 0.5 * (hi - lo)) break;
    bool goldenStep = true;
    if (std::fabs(e) > tol) {
      // The parabola through x, w and v: its vertex is at x + p/q.
      double r = (x - w) * (fx - fv);
      double q = (x - v) * (fx - fw);
      double p = (x - v) * q - (x - w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p; else q = -q;
      const double before = e;
      e = d;
      // Taken only when it falls inside the bracket and moves less than half
      // the step before last; otherwise the search may cycle.
      if (std::fabs(p) < std::fabs(0.5 * q * before) && p > q * (lo - x) && p < q * (hi - x)) {
        d = p / q;
        const double u = x + d;
        if (u - lo < tol2 || hi - u < tol2) d = x < middle ? tol : -tol;
        goldenStep = false;
      }
    }
    if (goldenStep) {
      e = x < middle ? hi - x : lo - x;
      d = golden * e;
    }
    const double u = std::fabs(d) >= tol ? x + d : x + (d > 0 ? tol : -tol);
    const double fu = g(u);
    if (fu <= fx) {
      if (u < x) hi = x; else lo = x;
      v = w; fv = fw;
      w = x; fw = fx;
      x = u; fx = fu;
    } else {
      if (u < x) lo = u; else hi = u;
      if (fu <= fw || w == x) {
        v = w; fv = fw;
        w = u; fw = fu;
      } else if (fu <= fv || v == x || v == w) {
        v = u; fv = fu;
      }
    }
  }
  return best;
}

SearchPoint findRootInBracket(const std::function<double(double)>& f, double a, double fa,
                              double b, double fb, double valueTolerance, double xTolerance,
                              double relative) {
  SearchPoint best = std::fabs(fa) <= std::fabs(fb) ? SearchPoint{a, fa} : SearchPoint{b, fb};
  if (std::fabs(best.value) <= valueTolerance) return best;
  auto run = [&](double x) {
    const double value = f(x);
    if (std::fabs(value) < std::fabs(best.value)) best = {x, value};
    return value;
  };
  const double floor = 1e-12 * std::fabs(b - a);  // keeps a tolerance of 0 finite
  // b is the best estimate, a the one before it, and the root lies between b and c.
  double c = a, fc = fa;
  double d = b - a, e = d;
  for (;;) {
    if ((fb > 0 && fc > 0) || (fb < 0 && fc < 0)) {
      c = a; fc = fa;
      d = e = b - a;
    }
    if (std::fabs(fc) < std::fabs(fb)) {
      a = b; b = c; c = a;
      fa = fb; fb = fc; fc = fa;
    }
    const double tol = 0.5 * (relative * std::fabs(b) + std::max(xTolerance, floor));
    const double middle = 0.5 * (c - b);
    if (std::fabs(middle) <= tol || std::fabs(fb) <= valueTolerance) break;
    if (std::fabs(e) < tol || std::fabs(fa) <= std::fabs(fb)) {
      d = e = middle;  // bisection
    } else {
      double s = fb / fa;
      double p, q;
      if (a == c) {  // secant through a and b
        p = 2 * middle * s;
        q = 1 - s;
      } else {  // inverse quadratic through a, b and c
        const double qa = fa / fc;
        const double r = fb / fc;
        p = s * (2 * middle * qa * (qa - r) - (b - a) * (r - 1));
        q = (qa - 1) * (r - 1) * (s - 1);
      }
      if (p > 0) q = -q; else p = -p;
      s = e;
      e = d;
      // The interpolation is taken only when it stays well inside the bracket
      // and converges fast enough; otherwise bisect.
      if (2 * p < 3 * middle * q - std::fabs(tol * q) && p < std::fabs(0.5 * s * q)) {
        d = p / q;
      } else {
        d = e = middle;
      }
    }
    a = b;
    fa = fb;
    b += std::fabs(d) > tol ? d : (middle > 0 ? tol : -tol);
    fb = run(b);
    if (std::isnan(fb)) break;  // no sign to follow; the best so far stands
  }
  return best;
}

}  // namespace fragtraj
