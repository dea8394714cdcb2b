// Each zone as summary.json lists it.
#include "field/zone_summary.h"


namespace fragtraj::field {
namespace {

using Json = nlohmann::ordered_json;

}  // namespace

// A missing speed becomes an explicit null, so the key that zonesJson gives it stays in the
// object.
Json gurneyJson(const std::optional<GurneySpeed>& gurney) {
  if (!gurney) return Json(nullptr);
  const GurneySpeed& g = *gurney;
  return Json{{"shape", gurneyShapeName(g.shape)}, {"charge_to_metal", g.chargeToMetal}, {"constant_m_s", g.constant},
              {"sd_m_s", g.sd}, {"speed_m_s", g.speed}};
}

Json zonesJson(const FieldDescription& description, const FieldTally& tally) {
  Json list = Json::array();
  for (std::size_t z = 0; z < description.zones.size(); ++z) {
    const Zone& zone = description.zones[z];
    // An unnamed zone is written as null, not as an empty string.
    Json j{{"name", zone.name.empty() ? Json(nullptr) : Json(zone.name)},
           {"elevation", Json{zone.band.elevationFrom, zone.band.elevationTo}},
           {"azimuth", Json{zone.band.azimuthFrom, zone.band.azimuthTo}},
           {"fragments_real", zone.fragmentsReal},
           {"fragments_flown", zone.fragmentsFlown},
           {"weight", zone.weight()},
           {"gurney", gurneyJson(zone.gurney)},
           {"drag_digest", zone.machDrag ? Json(zone.machDrag->digest()) : Json(nullptr)}};
    // The shape of this object depends on the flag: with hazards listed it holds "counts" and
    // "hazards", otherwise it is the counts themselves. It is const, so reading an absent key is
    // undefined behaviour in nlohmann's library; the branch below must test the same flag.
    const Json counts = zoneCountsJson(tally.zones[z], description.hazardsListed);
    if (description.hazardsListed) {
      j["counts"] = counts["counts"];
      Json hazards = Json::array();
      for (std::size_t k = 0; k < description.hazards.size(); ++k) {
        Json one{{"name", description.hazards[k].name}};
        // Hazards are matched by index, so the tally must keep the description's order. Merging
        // after the name keeps the name first in the ordered object.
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

}  // namespace fragtraj::field
