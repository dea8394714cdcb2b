// A drag factor by Mach number as a table: published drag curves (a drag
// coefficient against Mach number) divided by the drag law's own value give
// the factor that multiplies the model's drag at each Mach number.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "flight/forces.h"

namespace fragtraj::flight {

// A table that cannot serve; WHAT() names the point ("mach[2]: …") in one line.
class MachDragError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A table holds at most this many points.
inline constexpr std::size_t maxMachDragPoints = 10000;

class MachDragTable final : public MachDrag {
 public:
  // At least two points; Mach numbers finite, not negative and rising (none
  // repeated); factors positive and finite. Throws MachDragError, naming a
  // point by its index ("mach[2]") or by its LABEL ("drag.csv:4: mach").
  // NAME is where the table came from, as a record shows it (a file's name as
  // given), which a fault of the whole table begins with ("drag.csv: needs two
  // points at least"); empty for points given as they are.
  MachDragTable(std::vector<double> mach, std::vector<double> factor, std::vector<std::string> labels = {},
                std::string name = {});

  // Linear between the points, the end's factor beyond either end.
  double factor(double mach) const override;
  // The points where the slope changes (constant beyond the ends): a table
  // of one factor has none, and flies as the drag law times that factor.
  std::span<const double> corners() const override { return corners_; }

  const std::vector<double>& machs() const { return mach_; }
  const std::vector<double>& factors() const { return factor_; }
  const std::string& name() const { return name_; }
  // 16 hex digits of the points alone, whatever file, description or list
  // they came from: FNV-1a of "mach,factor" and a line "M,F" a point, each
  // number in its shortest text that reads back to the same double.
  const std::string& digest() const { return digest_; }

 private:
  std::vector<double> mach_, factor_;
  std::string name_, digest_;
  std::vector<double> corners_;
};

}  // namespace fragtraj::flight
