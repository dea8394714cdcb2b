// A zone is named by its name, or by its place in the list when it has none.
#include "field/zone_summary.h"

#include <cstdio>

#include "base/number_text.h"
#include "base/message_text.h"

namespace fragtraj::field {
namespace {

using Json = nlohmann::ordered_json;

Json gurneyOf(const Zone& zone) {
  if (!zone.gurney) return Json(nullptr);
  const GurneySpeed& g = *zone.gurney;
  return Json{{"shape", gurneyShapeName(g.shape)}, {"charge_to_metal", g.chargeToMetal}, {"constant_m_s", g.constant},
              {"sd_m_s", g.sd}, {"speed_m_s", g.speed}};
}

std::string degrees(double from, double to) { return shortestText(from) + " to " + shortestText(to) + "°"; }

// Four digits are enough on screen; summary.json has the weight in full.
std::string weightFigure(double weight) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", weight);
  return text;
}

}  // namespace

Json zonesJson(const FieldDescription& description, const FieldTally& tally) {
  Json list = Json::array();
  for (std::size_t z = 0; z < description.zones.size(); ++z) {
    const Zone& zone = description.zones[z];
    Json j{{"name", zone.name.empty() ? Json(nullptr) : Json(zone.name)},
           {"elevation", Json{zone.band.elevationFrom, zone.band.elevationTo}},
           {"azimuth", Json{zone.band.azimuthFrom, zone.band.azimuthTo}},
           {"fragments_real", zone.fragmentsReal},
           {"fragments_flown", zone.fragmentsFlown},
           {"weight", zone.weight()},
           {"gurney", gurneyOf(zone)},
           {"drag_digest", zone.machDrag ? Json(zone.machDrag->digest()) : Json(nullptr)}};
    const Json counts = zoneCountsJson(tally.zones[z], description.hazardsListed);
    if (description.hazardsListed) {
      j["counts"] = counts["counts"];
      Json hazards = Json::array();
      for (std::size_t k = 0; k < description.hazards.size(); ++k) {
        Json one{{"name", description.hazards[k].name}};
        one.update(counts["hazards"][k]);
        hazards.push_back(one);
      }
      j["hazards"] = hazards;
    } else {
      j["counts"] = counts;
    }
    list.push_back(j);
  }
  return list;
}

std::string zoneLines(const FieldDescription& description, const FieldTally& tally) {
  std::string lines;
  for (std::size_t z = 0; z < description.zones.size(); ++z) {
    const Zone& zone = description.zones[z];
    const ZoneTally& counts = tally.zones[z];
    std::string line = "zone " + (zone.name.empty() ? std::to_string(z + 1) : terminalText(zone.name)) + ", elevation " +
                       degrees(zone.band.elevationFrom, zone.band.elevationTo);
    if (zone.band.azimuthFrom != 0 || zone.band.azimuthTo != 360)
      line += ", azimuth " + degrees(zone.band.azimuthFrom, zone.band.azimuthTo);
    line += ": " + std::to_string(counts.counts.flown) + " flown (weight " + weightFigure(zone.weight()) + "), " +
            std::to_string(counts.counts.landed - counts.counts.notPlaced) + " placed, ";
    for (std::size_t k = 0; k < counts.hazards.size(); ++k) {
      if (k > 0) line += ", ";
      line += std::to_string(counts.hazards[k].hazardous) + " hazardous";
      if (description.hazardsListed) line += " (" + terminalText(description.hazards[k].name) + ")";
    }
    lines += line + "\n";
  }
  return lines;
}

}  // namespace fragtraj::field
