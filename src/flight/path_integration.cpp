// Boost.Odeint's Dormand-Prince pair steps the path; Boost.Math's TOMS 748
// finds the vertex and the landing on the step's dense output.
#include "flight/path_integration.h"

#include <boost/numeric/odeint.hpp>
#include <algorithm>
#include <cmath>
#include <span>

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

using PairStepper = odeint::runge_kutta_dopri5<PathState>;

// Odeint's own step adjustment, the power of the error that scales the next
// step taken in single precision: a factor on a step needs no more, and the
// power in double cost a twentieth of the flight.
class StepAdjuster : public odeint::default_step_adjuster<double, double> {
 public:
  double decrease_step(double dt, double error, int errorOrder) const {
    return dt * std::max(0.9 * power(error, -1 / static_cast<float>(errorOrder - 1)), 0.2);
  }
  double increase_step(double dt, double error, int stepperOrder) const {
    if (!(error < 0.5)) return dt;
    // At most five times the step.
    const double least = std::pow(5.0, -stepperOrder);
    return dt * 0.9 * power(std::max(least, error), -1 / static_cast<float>(stepperOrder));
  }

 private:
  static double power(double x, float exponent) {
    return static_cast<double>(std::pow(static_cast<float>(x), exponent));
  }
};

using ErrorChecker = odeint::default_error_checker<double, PairStepper::algebra_type, PairStepper::operations_type>;
using Stepper = odeint::dense_output_runge_kutta<odeint::controlled_runge_kutta<PairStepper, ErrorChecker, StepAdjuster>>;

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
        stepper_(Stepper::controlled_stepper_type(ErrorChecker(absoluteTolerance(options.rtol), options.rtol))) {
    if (options.machDrag != nullptr) corners_ = options.machDrag->corners();
  }

  Integration run();

 private:
  bool stepOnce(Integration& out);
  void takeStep(Integration& out);
  std::optional<double> cornerCrossed(double t0, double t1) const;
  void startAt(const PathState& state, double t, double step);
  bool gaveUp(Integration& out);
  void landAt(Integration& out, double t);
  void landAtLaunch(Integration& out) const;
  // The tries of the step control: six evaluations each, and one to start
  // (again) at every start.
  long tries() const { return std::max(0L, evaluations_ - starts_) / stagesPerTry; }
  CountedSystem system() { return CountedSystem{&path_, &evaluations_}; }
  double machAt(double t) const { return path_.machNumber(stateAt(stepper_, t)); }

  const FlightPath& path_;
  const IntegrationOptions& options_;
  Stepper stepper_;
  std::span<const double> corners_;  // of the drag's factor by Mach number
  long evaluations_ = 0;
  long starts_ = 0;
  double scale_ = 1;        // the flight's time scale, s
  double resumeStep_ = 0;   // after a step stopped at a corner: the step to go on with
  bool climbing_ = false;
};

void Flight::startAt(const PathState& state, double t, double step) {
  stepper_.initialize(state, t, step);
  ++starts_;
}

// When the step from T0 to T1 crossed a corner of the drag's factor above the
// ground: the time it crossed the first, found on the dense output. A corner
// within a millionth of the step from either end is left in it: the step
// after one stopped at a corner starts there, and the rest is too little to
// cost the step control its order.
std::optional<double> Flight::cornerCrossed(double t0, double t1) const {
  if (corners_.empty()) return std::nullopt;
  const double m0 = path_.machNumber(stepper_.previous_state());
  const double m1 = path_.machNumber(stepper_.current_state());
  const double gap = 1e-6 * (t1 - t0);
  const auto crossedAt = [&](double corner) {
    const double rising = m1 > m0 ? 1 : -1;
    const auto beyond = [&](double t) { return rising * (corner - machAt(t)); };
    return fallThroughZero(beyond, t0, t1, rising * (corner - m0), rising * (corner - m1));
  };
  // The corners strictly between the two Mach numbers, in the order the path meets them.
  const auto low = std::upper_bound(corners_.begin(), corners_.end(), std::min(m0, m1));
  const auto high = std::lower_bound(corners_.begin(), corners_.end(), std::max(m0, m1));
  for (std::ptrdiff_t i = 0, n = high - low; i < n; ++i) {
    const double t = crossedAt(m1 > m0 ? low[i] : high[-1 - i]);
    if (t - t0 <= gap) continue;
    if (t1 - t <= gap || !(stateAt(stepper_, t)[1] > 0)) return std::nullopt;
    return t;
  }
  return std::nullopt;
}

// One accepted step, ending at the first corner of the drag's factor it would
// cross: a step over a corner is taken again up to it, and the next goes on
// from there with the step the control proposed.
void Flight::takeStep(Integration& out) {
  if (resumeStep_ > 0) {
    const PathState now = stepper_.current_state();
    startAt(now, stepper_.current_time(), resumeStep_);
    resumeStep_ = 0;
  }
  const auto [t0, t1] = stepper_.do_step(system());
  ++out.counts.accepted;
  if (!finiteState(stepper_.current_state())) return;
  const std::optional<double> corner = cornerCrossed(t0, t1);
  if (!corner) return;
  const PathState start = stepper_.previous_state();
  const double proposed = stepper_.current_time_step();
  const double asked = *corner - t0;
  startAt(start, t0, asked);
  const auto [from, to] = stepper_.do_step(system());
  // Cut short by the step control, it meets the corner again in a step to come.
  if (to == from + asked) resumeStep_ = proposed;
}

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
  takeStep(out);
  const double t0 = stepper_.previous_time();
  const double t1 = stepper_.current_time();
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

// True, with the reason in OUT, when the flight stops before the ground.
bool Flight::gaveUp(Integration& out) {
  if (options_.cancel != nullptr && options_.cancel->load(std::memory_order_relaxed))
    throw RunCancelled{};
  const double now = stepper_.current_time();
  if (tries() >= options_.maxSteps) out.end = IntegrationEnd::stepBound;
  else if (stepper_.current_time_step() < 1e-13 * scale_ * std::max(1.0, now / scale_))
    out.end = IntegrationEnd::stepTooSmall;
  else return false;
  out.last = path_.point(now, stepper_.current_state());
  return true;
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
  scale_ = timeScale(path_);
  startAt(start, 0.0, 1e-4 * scale_);
  try {
    while (!gaveUp(out) && !stepOnce(out)) {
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
