// Densities, the HFD and the percentiles from integer counts; the Poisson
// intervals come from poisson_interval.
#include "field/description_warnings.h"
#include "field/exposure_risk.h"
#include "field/field_summary.h"
#include "field/zone_summary.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <numeric>
#include <sstream>
#include <utility>
#include <vector>

#include "records/record_line.h"
#include "field/poisson_interval.h"

namespace fragtraj::field {

// Rings count from zero, so ring 0 starts at the source. With a width of 100, ring 3 starts at
// 300.
double innerRadius(const FieldDescription& description, std::size_t ring) {
  return static_cast<double>(ring) * description.rings.width;
}

// The cap at rings.to can make the last ring narrower than the rest. With a width of 100 and
// rings.to at 250, ring 2 runs from 200 to 250. Areas and distances must take the edge from here,
// not as the inner radius plus the width.
double outerRadius(const FieldDescription& description, std::size_t ring) {
  return std::min(static_cast<double>(ring + 1) * description.rings.width, description.rings.to);
}

// Takes an edge, not a sector: sector s lies between edges s and s + 1, so edge may equal the
// number of sectors, which gives 360. With 8 sectors, edge 3 is at 135 degrees.
double sectorEdge(const FieldDescription& description, std::size_t edge) {
  return static_cast<double>(edge) * (360.0 / description.sectors);
}

namespace {

using Json = nlohmann::ordered_json;

// The area of the whole ring between its two circles; callers that want one cell divide it by the
// number of sectors. A ring from 100 to 200 m has π·30000, about 94248 m².
double ringArea(const FieldDescription& description, std::size_t ring) {
  const double inner = innerRadius(description, ring);
  const double outer = outerRadius(description, ring);
  return std::numbers::pi * (outer * outer - inner * inner);
}

using Density = CellDensity;

// K flown hazardous fragments weighing WEIGHT over AREA. With one weight for
// all, their count times it; else their summed weights, and the interval the
// flown count's scaled by the cell's mean weight (by the heaviest fragment's
// for a cell with none, so that an empty cell's upper end is not too low).
Density densityOf(const FieldDescription& description, std::uint64_t k, WeightSum weight, double area,
                  PoissonCache& cache) {
  // The interval is looked up for the flown count, never for a weight: the Poisson spread belongs
  // to the number of fragments flown, and the weight only scales its ends afterwards.
  const PoissonInterval& interval = cache(k);
  if (!description.weighted()) {
    const double w = description.weight();
    // The count and both ends take the same factor, weight over area. With weight 5, k = 4 and 200
    // m² the factor is 0.025, so the density is 0.1 per m².
    return {k, w * static_cast<double>(k) / area, w * interval.low / area, w * interval.high / area};
  }
  const double sum = description.weights.fragments(weight);
  // The test on k also keeps an empty cell from dividing by zero. With 4 fragments weighing 10 in
  // all the mean is 2.5, and 2.5·4 gives back the 10 used for the density, so the density and its
  // interval stay on one scale.
  const double mean = k > 0 ? sum / static_cast<double>(k) : description.weights.most();
  return {k, sum / area, mean * interval.low / area, mean * interval.high / area};
}

// The weighted fragments of a cell: COUNT times the one weight, or their summed weights.
double weightedCount(const FieldDescription& description, std::uint64_t count,
                     const std::vector<WeightSum>& weights, std::size_t cell) {
  // Weights are indexed only for a weighted description, and count is used only for an unweighted
  // one. A caller may therefore pass a vector without entries when there is a single weight.
  return description.weighted() ? description.weights.fragments(weights[cell])
                                : description.weight() * static_cast<double>(count);
}

// The k-th of n (or of the summed weights), k = ⌈p·n⌉, p in thousandths.
template <typename Count>
Count rankOf(std::uint64_t perMille, Count n) {
  // Splitting n into thousands and a remainder avoids forming perMille·n whole, which could
  // overflow for large sums, and adding 999 rounds up. For 999 and n = 2500: 999·2 + (999·500 +
  // 999)/1000 = 1998 + 500 = 2498, the ceiling of 2497.5.
  return perMille * (n / 1000) + (perMille * (n % 1000) + 999) / 1000;
}

// The bin of each percentile, where the running count (or weight) of BINS reaches its rank.
template <typename Count>
Json percentilesOf(const FieldDescription& description, const std::map<std::uint64_t, Count>& bins, Count total) {
  // Walks the bins from the nearest outwards, which works because a map keeps its keys sorted.
  // With bins 0, 2 and 5 holding 3, 4 and 3, the median's rank is 5; the running count goes 3, 7,
  // so bin 2 is taken, and with a rangeBin of 10 it is written as 20 to 30.
  Json out = Json::object();
  // The percentiles are held in thousandths so that 99.9 is the whole number 999 and the ranking
  // stays in integers.
  for (const auto& [name, perMille] : {std::pair{"50", 500ULL}, {"90", 900ULL}, {"99", 990ULL}, {"99.9", 999ULL}}) {
    // With nothing to rank each percentile is still written, as null, so the keys of the object
    // don't depend on the outcome.
    if (total == 0) {
      out[name] = nullptr;
      continue;
    }
    // For a total of at least one the rank is at least one, so a bin cannot be chosen before
    // something has been counted.
    const Count rank = rankOf<Count>(perMille, total);
    Count running = 0;
    for (const auto& [bin, count] : bins) {
      running += count;
      // The first bin to reach the rank wins. Total must not exceed the sum of the bins: a rank
      // that is never reached would leave the percentile out of the object altogether.
      if (running >= rank) {
        out[name] = Json{{"from", static_cast<double>(bin) * description.rangeBin},
                         {"to", static_cast<double>(bin + 1) * description.rangeBin}};
        break;
      }
    }
  }
  return out;
}

// Of the real fragments: with weights, the bins' weights are what is ranked.
Json percentiles(const FieldDescription& description, const FieldTally& tally) {
  // The total is summed from the very bins that are ranked, so the last bin always reaches the
  // highest rank.
  if (description.weighted()) {
    WeightSum total = 0;
    for (const auto& [bin, weight] : tally.distanceWeight) total += weight;
    return percentilesOf(description, tally.distanceWeight, total);
  }
  // With one weight for all, ranking flown fragments gives the same bins as ranking real ones. The
  // total comes from the counters here, so landed less notPlaced has to agree with what was put
  // into distanceBins.
  return percentilesOf(description, tally.distanceBins, tally.counts.landed - tally.counts.notPlaced);
}

// The low and high ends are written even when no cell reached the limit, since an upper end can
// reach it where the density itself does not. Only set_by is null then, because ring, sector and
// hazardousFlown have no meaning without a setting cell.
Json hfdJson(const FieldDescription& description, const HazardDistance& hfd, bool wholeRings) {
  Json j{{"distance", hfd.distance}, {"low", hfd.low}, {"high", hfd.high}};
  if (!hfd.set) {
    j["set_by"] = nullptr;
    return j;
  }
  Json by{{"ring_inner", innerRadius(description, hfd.ring)}, {"ring_outer", outerRadius(description, hfd.ring)}};
  // For whole rings the search has a single group, so its sector number would always be 0 and say
  // nothing; it is left out.
  if (!wholeRings) by["sector"] = hfd.sector;
  by["hazardous_flown"] = hfd.hazardousFlown;
  j["set_by"] = by;
  return j;
}

}  // namespace

// Cells lie ring by ring, with the sectors of a ring side by side: with 8 sectors, ring 2 and
// sector 3 is cell 19. The tally's other per-cell vectors are read with the same index, so the
// layout must change everywhere at once.
CellDensity cellDensity(const FieldDescription& description, const FieldTally& tally, std::size_t criterion,
                        CellIndex cell, PoissonCache& cache) {
  const HazardTally& hazard = tally.hazards[criterion];
  const std::size_t at = cell.ring * description.sectors + cell.sector;
  // The cell weights are touched only when the description is weighted; otherwise a zero stands
  // in, which densityOf ignores in that case.
  return densityOf(description, hazard.cells[at], description.weighted() ? hazard.cellWeight[at] : 0,
                   ringArea(description, cell.ring) / description.sectors, cache);
}

// One walk over the rings finds three distances: where the density, its lower end and its upper
// end first reach the limit. With 100 m rings and a limit of 0.002, densities of 0.001 in ring 4
// and 0.003 in ring 3 give a distance of 400, the outer edge of ring 3.
HazardDistance hazardDistance(const FieldDescription& description, const FieldTally& tally,
                              std::size_t criterion, bool wholeRings) {
  HazardDistance hfd;
  PoissonCache cache;
  const double limit = description.hazards[criterion].limitPerM2();
  const std::vector<std::uint64_t>& hazardous = tally.hazards[criterion].cells;
  const std::vector<WeightSum>& weights = tally.hazards[criterion].cellWeight;
  const std::size_t sectors = description.sectors;
  // A group is what gets one density: a single cell, or the whole ring when wholeRings is set.
  const std::size_t groups = wholeRings ? 1 : sectors;
  // Outermost first: the first cell at the limit found going inwards sets each figure.
  bool lowSet = false, highSet = false;
  // The index is unsigned, so it is tested before it is lowered: the body sees count - 1 down to 0
  // and never a wrapped value. The walk ends early only once all three figures are set, as the
  // lower end may need rings further in.
  for (std::size_t ring = description.rings.count; ring-- > 0 && !(hfd.set && lowSet && highSet);) {
    const double area = ringArea(description, ring) / static_cast<double>(groups);
    for (std::size_t group = 0; group < groups; ++group) {
      const auto cells = hazardous.begin() + static_cast<std::ptrdiff_t>(ring * sectors);
      const std::uint64_t k =
          wholeRings ? std::accumulate(cells, cells + static_cast<std::ptrdiff_t>(sectors), std::uint64_t{0})
                     : cells[static_cast<std::ptrdiff_t>(group)];
      // The loop below covers one sector, or the whole ring, to match the cells summed into k.
      // Without weights it does not run and cellWeight is left unread.
      WeightSum weight = 0;
      for (std::size_t s = wholeRings ? 0 : group; description.weighted() && s < (wholeRings ? sectors : group + 1); ++s)
        weight += weights[ring * sectors + s];
      const Density d = densityOf(description, k, weight, area, cache);
      // Within a ring the lowest sector number at the limit is the one recorded, even if a later
      // sector is denser. The outer radius is taken so that the whole cell lies inside the
      // distance.
      if (!hfd.set && d.value >= limit) {
        hfd.set = true;
        hfd.distance = outerRadius(description, ring);
        hfd.ring = ring;
        hfd.sector = group;
        hfd.hazardousFlown = k;
      }
      // A cell's interval encloses its density, so the lower end reaches the limit in the same
      // ring or further in, and the upper end in the same ring or further out. That keeps low ≤
      // distance ≤ high.
      if (!lowSet && d.low >= limit) {
        lowSet = true;
        hfd.low = outerRadius(description, ring);
      }
      if (!highSet && d.high >= limit) {
        highSet = true;
        hfd.high = outerRadius(description, ring);
      }
    }
  }
  return hfd;
}

SummarySource::SummarySource(const FieldDescription& description, const FieldTally& tally,
                             const std::string& programVersion)
    : description(description), tally(tally), programVersion(programVersion) {
  // Both distances of a criterion are worked out once here, so the warnings and the JSON members
  // read the same figures. The index k is kept with them because the exposure and risk members
  // look the criterion up by it.
  for (std::size_t k = 0; k < description.hazards.size(); ++k)
    criteria.push_back({k, description.hazards[k], tally.hazards[k], hazardDistance(description, tally, k, false),
                        hazardDistance(description, tally, k, true)});
}

// The order is fixed: the description's own warnings, then those of each criterion in turn, then
// those on fragments missing from the rings.
std::vector<std::string> summaryWarnings(const SummarySource& s) {
  std::vector<std::string> warnings = descriptionWarnings(s.description);
  for (const CriterionFigures& c : s.criteria) {
    // The criterion is named only when the description lists its hazards; with a single unlisted
    // one the prefix is empty.
    const std::string about = s.description.hazardsListed ? c.criterion.name + ": " : "";
    // The set test matters: without a setting cell there is no count to judge. A cell with 9 flown
    // fragments warns, one with 10 does not.
    if (c.byCell.set && c.byCell.hazardousFlown < 10)
      warnings.push_back(about + "the HFD is set by " + std::to_string(c.byCell.hazardousFlown) +
                         " flown hazardous fragments (fewer than 10): fly more fragments");
    if (c.tally.beyondRings > 0)
      warnings.push_back(about + std::to_string(c.tally.beyondRings) +
                         " hazardous fragments landed beyond rings.to: the HFD may lie further out");
    // The outer radius is capped at rings.to, so the upper end gets there only from the outermost
    // ring, and ground beyond the rings might reach the limit too. This can hold even when no
    // density reached the limit, so it does not ask for set.
    if (c.byCell.high >= s.description.rings.to)
      warnings.push_back(about + "the upper end of the HFD interval reaches rings.to: widen the rings");
  }
  const FieldCounts& counts = s.tally.counts;
  if (counts.endedWithoutLanding > 0)
    warnings.push_back(std::to_string(counts.endedWithoutLanding) +
                       " fragments ended without landing and are in no ring");
  if (counts.notPlaced > 0)
    warnings.push_back(std::to_string(counts.notPlaced) + " fragments landed at no finite point and are in no ring");
  if (counts.cameDownShort > 0)
    warnings.push_back(std::to_string(counts.cameDownShort) +
                       " fragments came down within 10 m of the source, where the model lands none, "
                       "and are in no ring: the rings within 10 m count too few");
  // Fragments that came down short are part of unresolved and have their own warning above, so
  // they are taken off here: 7 unresolved with 5 short leaves 2. The subtraction is unsigned and
  // relies on short fragments being counted in both.
  if (const std::uint64_t others = counts.unresolved - counts.cameDownShort; others > 0)
    warnings.push_back(std::to_string(others) +
                       (s.description.flight == Flight::accurate
                            ? " fragments the accurate flight could not land to its tolerance are in no ring"
                            : " fragments failed the run's check down to the least step and are in no ring"));
  return warnings;
}

namespace {

using S = const SummarySource&;
using C = const CriterionFigures&;

// This and the helpers after it share one signature, source and criterion, so that they can stand
// in the member table beside the lambdas; a parameter that is not needed stays unnamed.
Json hazardJson(S, C c) {
  return Json{{"energy_J", c.criterion.energyJ}, {"area_m2", c.criterion.areaM2},
              {"limit_per_m2", c.criterion.limitPerM2()}};
}
Json gurneyOfField(S s, C) { return gurneyJson(s.description.gurney); }
// The flag has to match the figure passed: false with byCell keeps the sector in set_by, true with
// byRing drops it.
Json hfdByCells(S s, C c) { return hfdJson(s.description, c.byCell, false); }
Json hfdByRings(S s, C c) { return hfdJson(s.description, c.byRing, true); }

}  // namespace

const std::vector<SummaryMember>& summaryMembers() {
  using enum FieldKind;
  // The order of this list is the order of the JSON members. A trailing true marks a member that
  // depends on the criterion and moves into the hazards list when there is one. An unmarked member
  // is handed the first criterion, so it must not rely on it; counts passes no criterion's tally
  // when hazards are listed.
  static const std::vector<SummaryMember> members{
      {{"seed", whole, "the description's seed"}, [](S s, C) { return Json(s.description.seed); }},
      {{"program_version", text, "the version of the program that flew the field"},
       [](S s, C) { return Json(s.programVersion); }},
      {{"description_hash", text, "a hash of the description, so outputs of others are not merged"},
       [](S s, C) { return Json(s.description.hash); }},
      {{"flight", text, "the flight every fragment was flown by: accurate or calculator"},
       [](S s, C) { return Json(flightName(s.description.flight)); }},
      {{"rtol", double_, "the accurate flight's relative tolerance (the description's rtol); null for the calculator's"},
       [](S s, C) { return s.description.flight == Flight::accurate ? Json(s.description.rtol) : Json(nullptr); }},
      {{"drag_digest", text,
        "16 hex digits of the accurate flight's drag table by Mach number (the description's drag), as a record "
        "flown with the same points names it; null without"},
       [](S s, C) { return s.description.machDrag ? Json(s.description.machDrag->digest()) : Json(nullptr); }},
      {{"fragments_real", double_, "the fragments the real event makes (with zones, theirs summed; with measured fragments, their weights)"},
       [](S s, C) { return Json(s.description.fragmentsReal); }},
      {{"fragments_flown", whole, "the fragments flown"}, [](S s, C) { return Json(s.description.fragmentsFlown); }},
      {{"weight", double_, "real fragments per flown one (with zones or measured fragments, their mean)"}, [](S s, C) { return Json(s.description.weight()); }},
      {{"gurney", object,
        "shape, charge_to_metal, constant_m_s, sd_m_s and speed_m_s: the initial speed the Gurney formula gave; "
        "null without"},
       gurneyOfField},
      {{"zones", list,
        "with zones only: each zone's name, elevation and azimuth (from, to), fragments_real, fragments_flown, "
        "weight, gurney, drag_digest (its drag table's, as the field's) and counts (with a hazards list, each "
        "criterion's counts in hazards)"},
       [](S s, C) { return s.description.zones.empty() ? Json(Json::value_t::discarded) : zonesJson(s.description, s.tally); }},
      {{"hazard", object, "energy_J, area_m2 and limit_per_m2: what counts as hazardous"}, hazardJson, true},
      {{"hfd", object, "the hazardous fragment distance by cells: distance, low, high and set_by"}, hfdByCells, true},
      {{"hfd_whole_rings", object, "the same by whole rings"}, hfdByRings, true},
      {{"exposures", list,
        "each place: where it stands, its cell's hazardous density and the chance p_struck that one person "
        "there is struck, with their 95 % intervals, and the people expected struck"},
       [](S s, C c) { return exposuresJson(s.description, s.tally, c.index); }, true},
      {{"risk_rings", object,
        "area_m2 and levels: for p_struck 0.01, 0.001 and 0.0001, the distance beyond which a standing person's "
        "chance stays below it, worst and by sector"},
       [](S s, C c) { return riskRingsJson(s.description, s.tally, c.index); }, true},
      {{"max_distance", double_, "the farthest placed fragment, m; null with none"},
       [](S s, C) { return s.tally.hasMaxDistance ? Json(s.tally.maxDistance) : Json(nullptr); }},
      {{"distance_percentiles", object, "50, 90, 99 and 99.9: the distance bin (from, to) of each; null with none"},
       [](S s, C) { return percentiles(s.description, s.tally); }},
      {{"counts", object, "the fragments counted by what became of them"},
       [](S s, C c) { return countsJson(s.tally.counts, s.description.hazardsListed ? nullptr : &c.tally); }},
      {{"warnings", list, "what to mistrust in these figures, and what to do about it"},
       [](S s, C) { return Json(summaryWarnings(s)); }},
      {{"description", object, "the description as read (its keys sorted): what the figures assume"},
       [](S s, C) { return Json(s.description.json); }},
  };
  return members;
}

const std::vector<SummaryMember>& criterionMembers() {
  using enum FieldKind;
  // Built once, on the first call, by a lambda run on the spot. The name comes first, then the
  // marked members in the summary's own order, so a new marked member turns up here without
  // further work.
  static const std::vector<SummaryMember> members = [] {
    std::vector<SummaryMember> m{{{"name", text, "the criterion's name"}, [](S, C c) { return Json(c.criterion.name); }}};
    for (const SummaryMember& member : summaryMembers())
      if (member.ofCriterion) m.push_back(member);
    // The summary's own counts member is not marked and so was not copied above; this one takes
    // its name inside a criterion and holds only the hazard counts.
    m.push_back({{"counts", object, "hazardous and hazardous_beyond_rings by this criterion"},
                 [](S, C c) { return hazardCountsJson(c.tally); }});
    return m;
  }();
  return members;
}

Json summaryDocument(const SummarySource& source) {
  Json j = Json::object();
  bool criteriaPlaced = false;
  for (const SummaryMember& member : summaryMembers()) {
    if (member.ofCriterion && source.description.hazardsListed) {
      // The exchange hands back the old flag and sets it. The first marked member therefore places
      // the whole list at its own position, and the later marked ones are skipped, as their values
      // are already inside it.
      if (std::exchange(criteriaPlaced, true)) continue;
      Json list = Json::array();
      for (const CriterionFigures& criterion : source.criteria) {
        Json one = Json::object();
        for (const SummaryMember& m : criterionMembers()) one[std::string(m.info.name)] = m.value(source, criterion);
        list.push_back(one);
      }
      j["hazards"] = list;
      continue;
    }
    // There must be at least one criterion, since front() on an empty vector is undefined.
    Json value = member.value(source, source.criteria.front());
    // Discarded and null differ: a discarded value leaves the key out, as zones does without
    // zones, while null keeps the key, as rtol does for the calculator's flight.
    if (!value.is_discarded()) j[std::string(member.info.name)] = std::move(value);
  }
  return j;
}

std::string summaryJson(const SummarySource& source) { return summaryDocument(source).dump(2) + "\n"; }

std::string summaryJson(const FieldDescription& description, const FieldTally& tally,
                        const std::string& programVersion) {
  // The temporary source lives until the end of this full expression, by which time the text has
  // been built.
  return summaryJson(SummarySource(description, tally, programVersion));
}

const FieldTable<RingRow>& ringRowFields() {
  using enum FieldKind;
  // Each entry ties a column's name and meaning to the row member it is read from, and the order
  // of entries is the order of the columns.
  static const FieldTable<RingRow> table{{
      {{"inner", double_, "the ring's inner radius, m"}, fieldOf<&RingRow::inner>},
      {{"outer", double_, "the ring's outer radius, m"}, fieldOf<&RingRow::outer>},
      {{"sector", whole, "the sector's number, 0 from north clockwise"}, fieldOf<&RingRow::sector>},
      {{"bearing_from", double_, "the sector's first bearing, degrees"}, fieldOf<&RingRow::bearingFrom>},
      {{"bearing_to", double_, "the sector's last bearing, degrees"}, fieldOf<&RingRow::bearingTo>},
      {{"flown", whole, "fragments flown that landed in the cell"}, fieldOf<&RingRow::flown>},
      {{"weighted", double_, "the same, weighted to the real fragments"}, fieldOf<&RingRow::weighted>},
      {{"hazardous", whole, "hazardous fragments flown that landed in the cell"}, fieldOf<&RingRow::hazardous>},
      {{"hazardous_weighted", double_, "the same, weighted"}, fieldOf<&RingRow::hazardousWeighted>},
      {{"hazardous_density", double_, "weighted hazardous fragments per m²"}, fieldOf<&RingRow::density>},
      {{"density_low", double_, "the lower end of its 95 % interval, per m²"}, fieldOf<&RingRow::densityLow>},
      {{"density_high", double_, "the upper end, per m²"}, fieldOf<&RingRow::densityHigh>},
  }};
  return table;
}

const FieldTable<RingRow>& criterionRingRowFields() {
  static const FieldTable<RingRow> table = [] {
    FieldTable<RingRow> t{{{{"hazard", FieldKind::text, "the criterion's name (with a hazards list only)"},
                            fieldOf<&RingRow::hazard>}}};
    // The plain columns are copied in after the criterion's name, so the two forms of the file
    // differ only by that leading column.
    t.fields.insert(t.fields.end(), ringRowFields().fields.begin(), ringRowFields().fields.end());
    return t;
  }();
  return table;
}

const FieldTable<RingRow>& ringsFileFields(const FieldDescription& description) {
  return description.hazardsListed ? criterionRingRowFields() : ringRowFields();
}

// Rows come by criterion, then ring, then sector, so 2 criteria with 10 rings of 8 sectors give
// 160 rows. The flown columns don't depend on the criterion and repeat for each one. Empty cells
// get a row too.
void forEachRingRow(const FieldDescription& description, const FieldTally& tally,
                    const std::function<void(const RingRow&)>& take) {
  // One cache serves the whole table, as many cells share the same small counts.
  PoissonCache cache;
  for (std::size_t k = 0; k < description.hazards.size(); ++k) {
    const std::vector<std::uint64_t>& hazardousCells = tally.hazards[k].cells;
    for (std::size_t ring = 0; ring < description.rings.count; ++ring) {
      for (std::size_t s = 0; s < description.sectors; ++s) {
        const std::size_t at = ring * description.sectors + s;
        const std::uint64_t flown = tally.cellFlown[at];
        const std::uint64_t hazardous = hazardousCells[at];
        const Density d = cellDensity(description, tally, k, {ring, s}, cache);
        // The values are matched by position, so a change in the order of the row's members must
        // be made here too. The row is a temporary that ends with the call: a taker that wants it
        // later has to copy it.
        take(RingRow{description.hazards[k].name, innerRadius(description, ring), outerRadius(description, ring),
                     static_cast<long>(s), sectorEdge(description, s), sectorEdge(description, s + 1),
                     static_cast<long>(flown), weightedCount(description, flown, tally.cellWeight, at),
                     static_cast<long>(hazardous),
                     weightedCount(description, hazardous, tally.hazards[k].cellWeight, at), d.value, d.low, d.high});
      }
    }
  }
}

void writeRingsCsv(std::ostream& out, const FieldDescription& description, const FieldTally& tally) {
  const FieldTable<RingRow>& fields = ringsFileFields(description);
  BlockWriter writer(out);
  // The header is assigned, not appended, so it must be set before the first row. Header and rows
  // use the same table, which keeps names and values in step.
  writer.text() = csvHeader(RecordFormat::csv, fields);
  forEachRingRow(description, tally, [&writer, &fields](const RingRow& row) {
    RecordLine line(RecordFormat::csv, writer.text());
    line.putAll(fields, row);
    // The line is ended before the writer is told that a row is done, so the writer is only ever
    // notified at a row's end.
    line.end();
    writer.done();
  });
}

std::string ringsCsv(const FieldDescription& description, const FieldTally& tally) {
  std::ostringstream out;
  writeRingsCsv(out, description, tally);
  // Moving the stream lets str() hand over its buffer instead of copying the whole table.
  return std::move(out).str();
}

}  // namespace fragtraj::field
