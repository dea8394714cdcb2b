// The points are checked once, where the table is made: a flight only looks
// factors up.
#include "flight/mach_drag_table.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "base/text_digest.h"

namespace fragtraj::flight {
namespace {

std::string number(double x) { return shortestText(x); }

std::string digestOf(const std::vector<double>& mach, const std::vector<double>& factor) {
  std::string text = "mach,factor\n";
  for (std::size_t i = 0; i < mach.size(); ++i) text += number(mach[i]) + "," + number(factor[i]) + "\n";
  return fnv1a64Hex(text);
}

// The factor's slope on piece I (from point I - 1 to point I); 0 beyond the ends.
double slope(const std::vector<double>& mach, const std::vector<double>& factor, std::size_t i) {
  if (i == 0 || i == mach.size()) return 0;
  return (factor[i] - factor[i - 1]) / (mach[i] - mach[i - 1]);
}

}  // namespace

MachDragTable::MachDragTable(std::vector<double> mach, std::vector<double> factor, std::vector<std::string> labels,
                             std::string name)
    : mach_(std::move(mach)), factor_(std::move(factor)), name_(std::move(name)) {
  const auto at = [&labels](const char* column, std::size_t i) {
    return i < labels.size() ? labels[i] + ": " + column : std::string(column) + "[" + std::to_string(i) + "]";
  };
  // A fault of the whole table names where it came from, as a point's label does.
  const std::string whole = name_.empty() ? std::string() : name_ + ": ";
  if (mach_.size() != factor_.size())
    throw MachDragError(whole + "mach and factor differ in length (" + std::to_string(mach_.size()) + " and " +
                        std::to_string(factor_.size()) + " points)");
  if (mach_.size() < 2)
    throw MachDragError(whole + "needs two points at least, has " + std::to_string(mach_.size()));
  if (mach_.size() > maxMachDragPoints)
    throw MachDragError(whole + "more than " + std::to_string(maxMachDragPoints) + " points");
  for (std::size_t i = 0; i < mach_.size(); ++i) {
    if (!std::isfinite(mach_[i]) || mach_[i] < 0)
      throw MachDragError(at("mach", i) + ": must be a finite Mach number, not negative");
    if (i > 0 && mach_[i] == mach_[i - 1])
      throw MachDragError(at("mach", i) + ": " + number(mach_[i]) + " repeated (also " + at("mach", i - 1) + ")");
    if (i > 0 && mach_[i] < mach_[i - 1])
      throw MachDragError(at("mach", i) + ": " + number(mach_[i]) + " is below " + at("mach", i - 1) + ", " +
                          number(mach_[i - 1]) + ": the Mach numbers must rise");
    if (!(std::isfinite(factor_[i]) && factor_[i] > 0))
      throw MachDragError(at("factor", i) + ": must be positive and finite");
  }
  digest_ = digestOf(mach_, factor_);
  for (std::size_t i = 0; i < mach_.size(); ++i)
    if (slope(mach_, factor_, i) != slope(mach_, factor_, i + 1)) corners_.push_back(mach_[i]);
}

double MachDragTable::factor(double mach) const {
  if (!(mach > mach_.front())) return factor_.front();  // a NaN Mach too: no extrapolation
  if (mach >= mach_.back()) return factor_.back();
  const auto above = std::upper_bound(mach_.begin(), mach_.end(), mach);
  const std::size_t i = static_cast<std::size_t>(above - mach_.begin());
  const double share = (mach - mach_[i - 1]) / (mach_[i] - mach_[i - 1]);
  // Equal factors give that factor exactly, whatever the share.
  if (factor_[i] == factor_[i - 1]) return factor_[i];
  return factor_[i - 1] + share * (factor_[i] - factor_[i - 1]);
}

}  // namespace fragtraj::flight
