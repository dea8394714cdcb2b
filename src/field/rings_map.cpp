// Polygons from the model's distances and bearings at the site by the
// geodesic direct problem, so each vertex lies at its ring's radius on the
// ellipsoid. Exterior rings run counterclockwise, holes clockwise; each
// closes on its very first point.
#include "field/rings_map.h"

#include <algorithm>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "field/exposure_risk.h"
#include "field/field_summary.h"
#include "field/impacts_file.h"
#include "base/number_text.h"
#include "records/record_line.h"

namespace fragtraj::field {
namespace {

using geo::LonLat;
using Points = std::vector<LonLat>;

void appendPosition(std::string& out, LonLat point) {
  out += '[';
  appendNumber(out, point.longitude);
  out += ',';
  appendNumber(out, point.latitude);
  out += ']';
}

// One linear ring: POINTS, then the first again.
void appendLinearRing(std::string& out, const Points& points) {
  out += '[';
  for (const LonLat& point : points) {
    appendPosition(out, point);
    out += ',';
  }
  appendPosition(out, points.front());
  out += ']';
}

void appendPolygon(std::string& out, std::initializer_list<const Points*> rings) {
  out += R"({"type":"Polygon","coordinates":[)";
  bool first = true;
  for (const Points* ring : rings) {
    if (!first) out += ',';
    first = false;
    appendLinearRing(out, *ring);
  }
  out += "]}";
}

// A whole circle, counterclockwise (azimuths falling) or clockwise; its
// last point, the first again, is left to the linear ring.
Points circle(LonLat centre, double radius, double northDeg, bool counterclockwise) {
  Points points = counterclockwise ? geo::arcPoints(centre, radius, northDeg + 360, northDeg)
                                   : geo::arcPoints(centre, radius, northDeg, northDeg + 360);
  points.pop_back();
  return points;
}

// The arcs of one ring boundary, sector by sector, in rising azimuth.
std::vector<Points> boundaryArcs(const FieldDescription& description, double radius) {
  const Site& site = *description.site;
  std::vector<Points> arcs;
  const double sectorWidth = 360.0 / description.sectors;
  for (unsigned s = 0; s < description.sectors; ++s)
    arcs.push_back(geo::arcPoints(site.position, radius, site.trueAzimuth(static_cast<double>(s) * sectorWidth),
                                  site.trueAzimuth(static_cast<double>(s + 1) * sectorWidth)));
  return arcs;
}

// Each boundary's points are worked out once and serve the rings on both sides of it.
class CellShapes {
 public:
  explicit CellShapes(const FieldDescription& description) : description_(description) {}

  void appendCell(std::string& out, const RingRow& row) {
    if (row.outer != outerRadius_) {
      innerArcs_ = row.inner == outerRadius_ ? std::move(outerArcs_) : arcsAt(row.inner);
      outerArcs_ = arcsAt(row.outer);
      outerRadius_ = row.outer;
    }
    const auto sector = static_cast<std::size_t>(row.sector);
    const Points& outerArc = outerArcs_[sector];
    Points ring(outerArc.rbegin(), outerArc.rend());  // the outer arc, azimuths falling
    if (description_.sectors == 1) {
      // A disc, or an annulus with its hole: whole circles close on their first point.
      ring.pop_back();
      if (row.inner == 0) return appendPolygon(out, {&ring});
      Points hole = innerArcs_[sector];
      hole.pop_back();
      return appendPolygon(out, {&ring, &hole});
    }
    // In along the sector's first edge and back out along the inner arc, or
    // from the site itself for the innermost ring.
    if (row.inner == 0) {
      ring.push_back(description_.site->position);
    } else {
      ring.insert(ring.end(), innerArcs_[sector].begin(), innerArcs_[sector].end());
    }
    appendPolygon(out, {&ring});
  }

 private:
  std::vector<Points> arcsAt(double radius) const {
    return radius == 0 ? std::vector<Points>{} : boundaryArcs(description_, radius);
  }

  const FieldDescription& description_;
  double outerRadius_ = -1;
  std::vector<Points> innerArcs_, outerArcs_;
};

void beginFeature(std::string& out, std::string_view kind) {
  out += ",\n";
  out += R"({"type":"Feature","properties":{"kind":)";
  appendJsonString(out, kind);
}

void appendSite(std::string& out, const Site& site, Flight flight) {
  out += '\n';
  out += R"({"type":"Feature","properties":{"kind":"site","flight":)";
  appendJsonString(out, flightName(flight));
  out += R"(,"latitude":)";
  appendNumber(out, site.position.latitude);
  out += R"(,"longitude":)";
  appendNumber(out, site.position.longitude);
  out += R"(,"north":)";
  out += site.grid.empty() ? R"("true")" : R"("grid")";
  out += R"(,"grid":)";
  if (site.grid.empty()) {
    out += "null";
  } else {
    appendJsonString(out, site.grid);
  }
  out += R"(,"grid_convergence":)";
  appendNumber(out, site.gridNorthDeg);
  out += R"(},"geometry":{"type":"Point","coordinates":)";
  appendPosition(out, site.position);
  out += "}}";
}

// The HFD circle of one figure; with no ring at the limit it has no shape.
void appendHazardCircle(std::string& out, const Site& site, std::string_view kind, const HazardCriterion& criterion,
                        bool named, double radius) {
  beginFeature(out, kind);
  if (named) {
    out += R"(,"hazard":)";
    appendJsonString(out, criterion.name);
  }
  out += R"(,"energy_J":)";
  appendNumber(out, criterion.energyJ);
  out += R"(,"area_m2":)";
  appendNumber(out, criterion.areaM2);
  out += R"(,"radius":)";
  appendNumber(out, radius);
  out += R"(},"geometry":)";
  if (radius > 0) {
    const Points points = circle(site.position, radius, site.gridNorthDeg, true);
    appendPolygon(out, {&points});
  } else {
    out += "null";
  }
  out += '}';
}

// Each place as a point with summary.json's figures for it.
void appendExposures(std::string& out, const FieldDescription& description, const FieldTally& tally,
                     std::size_t criterion) {
  const Site& site = *description.site;
  const nlohmann::ordered_json places = exposuresJson(description, tally, criterion);
  for (std::size_t i = 0; i < places.size(); ++i) {
    const Exposure& place = description.exposures[i];
    nlohmann::ordered_json properties{{"kind", "exposure"}};
    if (description.hazardsListed) properties["hazard"] = description.hazards[criterion].name;
    properties.update(places[i]);
    out += ",\n";
    out += R"({"type":"Feature","properties":)";
    out += properties.dump();
    out += R"(,"geometry":{"type":"Point","coordinates":)";
    appendPosition(out, place.position ? *place.position
                                       : geo::destination(site.position, site.trueAzimuth(place.bearingDeg),
                                                          place.distance));
    out += "}}";
  }
}

// A risk ring as one closed line: each sector's arc at its distance, joined
// to the next along the sector edge (through the site where a sector has none).
void appendRiskLine(std::string& out, const FieldDescription& description, const RiskRing& ring) {
  const Site& site = *description.site;
  Points line;
  for (std::size_t s = 0; s < description.sectors; ++s) {
    const double radius = ring.distance[s];
    if (radius == 0) {
      line.push_back(site.position);
      continue;
    }
    const Points arc = geo::arcPoints(site.position, radius, site.trueAzimuth(sectorEdge(description, s)),
                                      site.trueAzimuth(sectorEdge(description, s + 1)));
    line.insert(line.end(), arc.begin(), arc.end());
  }
  line.push_back(line.front());
  out += R"({"type":"LineString","coordinates":[)";
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (i > 0) out += ',';
    appendPosition(out, line[i]);
  }
  out += "]}";
}

void appendRiskRings(std::string& out, const FieldDescription& description, const FieldTally& tally,
                     std::size_t criterion) {
  for (const RiskRing& ring : riskRings(description, tally, criterion)) {
    beginFeature(out, "risk");
    if (description.hazardsListed) {
      out += R"(,"hazard":)";
      appendJsonString(out, description.hazards[criterion].name);
    }
    out += R"(,"p_struck":)";
    appendNumber(out, ring.level);
    out += R"(,"area_m2":)";
    appendNumber(out, standingPersonAreaM2);
    double worst = 0;
    for (const double d : ring.distance) worst = std::max(worst, d);
    out += R"(,"distance":)";
    appendNumber(out, worst);
    out += R"(},"geometry":)";
    if (worst > 0) appendRiskLine(out, description, ring);
    else out += "null";
    out += '}';
  }
}

}  // namespace

void writeRingsGeoJson(std::ostream& stream, const FieldDescription& description, const FieldTally& tally) {
  const Site& site = *description.site;
  BlockWriter writer(stream);
  std::string& out = writer.text();
  out = R"({"type":"FeatureCollection","features":[)";
  appendSite(out, site, description.flight);
  // Each criterion's circles; a "hazards" list names them as rings.csv does.
  for (std::size_t k = 0; k < description.hazards.size(); ++k) {
    const HazardDistance hfd = hazardDistance(description, tally, k, false);
    const HazardCriterion& criterion = description.hazards[k];
    const bool named = description.hazardsListed;
    appendHazardCircle(out, site, "hfd", criterion, named, hfd.distance);
    appendHazardCircle(out, site, "hfd_low", criterion, named, hfd.low);
    appendHazardCircle(out, site, "hfd_high", criterion, named, hfd.high);
    appendRiskRings(out, description, tally, k);
    appendExposures(out, description, tally, k);
    writer.done();
  }
  const FieldTable<RingRow>& fields = ringsFileFields(description);
  CellShapes shapes(description);
  std::string properties;
  forEachRingRow(description, tally, [&](const RingRow& row) {
    beginFeature(out, "cell");
    // The row's fields as rings.csv names them, through the one record writer.
    properties.clear();
    RecordLine line(RecordFormat::jsonl, properties, "");
    line.putAll(fields, row);
    line.end();  // "}\n": the line end is not wanted here
    out += ',';
    out.append(properties, 0, properties.size() - 1);
    out += R"(,"geometry":)";
    shapes.appendCell(out, row);
    out += '}';
    writer.done();
  });
  out += "\n]}\n";
}

std::string ringsGeoJson(const FieldDescription& description, const FieldTally& tally) {
  std::ostringstream out;
  writeRingsGeoJson(out, description, tally);
  return std::move(out).str();
}

namespace {

// The --impacts fields a map point carries, by their names there.
const FieldTable<ImpactRow>& pointFields() {
  static const FieldTable<ImpactRow> table = [] {
    FieldTable<ImpactRow> t;
    for (const Field<ImpactRow>& field : impactRowFields().fields)
      for (const std::string_view name : {"fragment", "east", "north", "distance", "bearing", "energy", "hazardous"})
        if (field.info.name == name) t.fields.push_back(field);
    return t;
  }();
  return table;
}

}  // namespace

ImpactPointsGeoJson::ImpactPointsGeoJson(std::ostream& out, const FieldDescription& description)
    : out_(out), description_(description) {
  out_ << R"({"type":"FeatureCollection","features":[)";
}

void ImpactPointsGeoJson::take(std::span<const FlownFragment> fragments) {
  const Site& site = *description_.site;
  std::string features;
  ImpactRow row{};
  for (const FlownFragment& f : fragments) {
    if (!f.impact.placed) continue;  // no point on the ground to show
    row.fragment = &f;
    row.hazardous = hazardousText(f.impact, description_);
    features += first_ ? "\n" : ",\n";
    first_ = false;
    features += R"({"type":"Feature","properties":{)";
    RecordLine line(RecordFormat::jsonl, features, "");
    line.putAll(pointFields(), row);
    line.end();
    features.pop_back();  // the record's line end
    features += R"(,"geometry":{"type":"Point","coordinates":)";
    appendPosition(features,
                   geo::destination(site.position, site.trueAzimuth(f.impact.bearingDeg), f.impact.distance));
    features += "}}";
  }
  out_ << features;
}

void ImpactPointsGeoJson::finish() { out_ << "\n]}\n"; }

}  // namespace fragtraj::field
