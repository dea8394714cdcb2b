// The field's rings on a map: rings.geojson (RFC 7946), each ring × sector
// cell as a polygon with its rings.csv row as properties, the HFD circle
// and its interval's ends, and the site, in WGS 84 longitude and latitude.
#pragma once

#include <ostream>
#include <span>
#include <string>

#include "field/field_description.h"
#include "field/field_run.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// The whole file for a description with a site, written to OUT as it is made.
void writeRingsGeoJson(std::ostream& out, const FieldDescription& description, const FieldTally& tally);
std::string ringsGeoJson(const FieldDescription& description, const FieldTally& tally);

// The impact point of every placed fragment as a GeoJSON Point, with the
// --impacts row's fragment, east, north, distance, bearing, energy and
// hazardous; for a description with a site. finish() ends the collection.
class ImpactPointsGeoJson final : public FragmentSink {
 public:
  ImpactPointsGeoJson(std::ostream& out, const FieldDescription& description);
  void take(std::span<const FlownFragment> fragments) override;
  void finish();

 private:
  std::ostream& out_;
  const FieldDescription& description_;
  bool first_ = true;
};

}  // namespace fragtraj::field
