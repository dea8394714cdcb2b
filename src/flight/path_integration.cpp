// Boost.Odeint's Dormand-Prince pair steps the path; Boost.Math's TOMS 748
// finds the vertex and the landing on the step's dense output.
#include "flight/path_integration.h"

#include <boost/numeric/odeint.hpp>
#include <algorithm>
#include <cmath>

#include "flight/bracketed_root.h"

#include "model/run_case.h"

namespace fragtraj::flight {

namespace odeint = boost::numeric::odeint;

namespace {

// The equations of motion as the stepper calls them, counting the calls.
struct CountedSystem {
  const FlightPath* path;
  long* evaluations;
  void operator()(const PathState& s, PathState& rate, double /*t*/) const {
    ++*evaluations;
    path->derivatives(s, rate);
  }
};

using Stepper = odeint::result_of::make_dense_output<odeint::runge_kutta_dopri5<PathState>>::type;

// The Dormand-Prince pair evaluates six stages a try, and once at the start.
constexpr long stagesPerTry = 6;

PathState stateAt(const Stepper& stepper, double t) {
  PathState s{};
  stepper.calc_state(t, s);
  return s;
}

class DenseSpan final : public StepSpan {
 public:
  DenseSpan(const Stepper& stepper, const FlightPath& path, double endTime,
            std::optional<double> vertex, bool landing)
      : stepper_(stepper), path_(path), end_(endTime), vertex_(vertex), landing_(landing) {}
  double startTime() const override { return stepper_.previous_time(); }
  double endTime() const override { return end_; }
  PathPoint at(double t) const override { return path_.point(t, stateAt(stepper_, t)); }
  std::optional<double> vertexTime() const override { return vertex_; }
  bool landing() const override { return landing_; }

 private:
  const Stepper& stepper_;
  const FlightPath& path_;
  double end_;
  std::optional<double> vertex_;
  bool landing_;
};

// Where state component COMPONENT falls through 0 in [low, high] on the dense output.
double componentFallsThroughZero(const Stepper& stepper, std::size_t component, double low,
                                 double high) {
  const auto value = [&](double t) { return stateAt(stepper, t)[component]; };
  return fallThroughZero(value, low, high, value(low), value(high));
}

bool finiteState(const PathState& s) {
  return std::all_of(s.begin(), s.end(), [](double v) { return std::isfinite(v); });
}

// A time scale of the flight, for the first step and the least one.
double timeScale(const FlightPath& path) {
  const LaunchState& l = path.launch();
  const double speed = std::hypot(l.airAlong, l.airAcross, l.airUp);
  return std::max({speed / gravity, std::sqrt(2 * std::max(l.y, 0.0) / gravity), 1e-3});
}

class Flight {
 public:
  Flight(const FlightPath& path, const IntegrationOptions& options)
      : path_(path), options_(options),
        stepper_(odeint::make_dense_output(absoluteTolerance(options.rtol), options.rtol,
                                           odeint::runge_kutta_dopri5<PathState>())) {}

  Integration run();

 private:
  bool stepOnce(Integration& out);
  void landAt(Integration& out, double t);
  void landAtLaunch(Integration& out) const;
  long tries() const { return evaluations_ > 0 ? (evaluations_ - 1) / stagesPerTry : 0; }

  const FlightPath& path_;
  const IntegrationOptions& options_;
  Stepper stepper_;
  long evaluations_ = 0;
  bool climbing_ = false;
};

void Flight::landAt(Integration& out, double t) {
  out.last = path_.point(t, stateAt(stepper_, t));
  out.last.y = 0;  // the root is the ground, to the finder's last bit
  out.end = IntegrationEnd::landed;
}

void Flight::landAtLaunch(Integration& out) const {
  const PathState start = path_.start();
  out.last = path_.point(0, start);
  out.last.y = std::min(start[1], 0.0);
  out.vertex = out.last;
  out.landedAtLaunch = true;
  out.end = IntegrationEnd::landed;
}

// One accepted step; true when the flight is over.
bool Flight::stepOnce(Integration& out) {
  const auto [t0, t1] = stepper_.do_step(CountedSystem{&path_, &evaluations_});
  ++out.counts.accepted;
  const PathState& now = stepper_.current_state();
  if (!finiteState(now)) {
    out.end = IntegrationEnd::notFinite;
    out.last = path_.point(t0, stepper_.previous_state());
    return true;
  }
  double low = t0;
  std::optional<double> vertex;
  if (climbing_ && now[3] <= 0) {
    vertex = componentFallsThroughZero(stepper_, 3, t0, t1);
    out.vertex = path_.point(*vertex, stateAt(stepper_, *vertex));
    climbing_ = false;
    low = *vertex;
  }
  bool over = false;
  if (!climbing_ && now[1] <= 0) {
    if (stateAt(stepper_, low)[1] > 0) landAt(out, componentFallsThroughZero(stepper_, 1, low, t1));
    else landAtLaunch(out);  // never above the ground
    over = true;
  }
  if (options_.observer != nullptr)
    options_.observer->afterStep(
        DenseSpan(stepper_, path_, over && !out.landedAtLaunch ? out.last.t : t1, vertex, over),
        out.counts.accepted);
  return over;
}

Integration Flight::run() {
  Integration out;
  const PathState start = path_.start();
  out.vertex = path_.point(0, start);
  out.last = out.vertex;
  climbing_ = start[3] > 0;
  if (start[1] <= 0 && !climbing_) {  // at or under the ground and not climbing
    landAtLaunch(out);
    return out;
  }
  const double scale = timeScale(path_);
  stepper_.initialize(start, 0.0, 1e-4 * scale);
  const double leastStep = 1e-13 * scale;
  try {
    for (;;) {
      if (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed))
        throw RunCancelled{};
      if (tries() >= options_.maxSteps) {
        out.end = IntegrationEnd::stepBound;
        out.last = path_.point(stepper_.current_time(), stepper_.current_state());
        break;
      }
      if (stepOnce(out)) break;
      if (stepper_.current_time_step() < leastStep * std::max(1.0, stepper_.current_time() / scale)) {
        out.end = IntegrationEnd::stepTooSmall;
        out.last = path_.point(stepper_.current_time(), stepper_.current_state());
        break;
      }
    }
  } catch (const odeint::step_adjustment_error&) {
    out.end = IntegrationEnd::stepTooSmall;
    out.last = path_.point(stepper_.current_time(), stepper_.current_state());
  }
  out.counts.evaluations = evaluations_;
  out.counts.rejected = tries() - out.counts.accepted;
  return out;
}

}  // namespace

double absoluteTolerance(double rtol) { return rtol; }

Integration integratePath(const FlightPath& path, const IntegrationOptions& options) {
  return Flight(path, options).run();
}

}  // namespace fragtraj::flight
