// The field's rings on a map: rings.geojson (RFC 7946), each ring × sector
// cell as a polygon with its rings.csv row as properties, the HFD circle
// and its interval's ends, and the site, in WGS 84 longitude and latitude.
#pragma once

#include <string>

#include "field/field_description.h"
#include "field/field_tally.h"

namespace fragtraj::field {

// The whole file for a description with a site.
std::string ringsGeoJson(const FieldDescription& description, const FieldTally& tally);

}  // namespace fragtraj::field
