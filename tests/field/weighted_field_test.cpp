// Fields whose fragments weigh differently: zones with their own counts and
// measured fragments. Their figures add up as the weights say, and stay the
// same bytes for every thread count and split.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "field/field_partial.h"
#include "field/field_outputs.h"
#include "field/field_run.h"
#include "field/field_summary.h"
#include "field/fragment_draw.h"
#include "field/impacts_file.h"
#include "field/poisson_interval.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

FieldDescription described(const std::string& text) { return parseFieldDescription(json::parse(text)); }

// Two disjoint zones of different weights (10 and 5 real fragments per flown one).
const char* const zonedField = R"({
  "entries": {"step": "5"}, "seed": 5, "rings": {"width": 20, "to": 600}, "sectors": 4,
  "mass": {"fixed": 0.01}, "speed": {"normal": {"mean": 300, "sd": 30}},
  "wind": {"speed": 4, "direction": 100},
  "zones": [
    {"name": "low", "elevation": [0, 30], "fragments_real": 3000, "fragments_flown": 300},
    {"name": "high", "elevation": [30, 80], "azimuth": [-45, 135], "fragments_real": 1000,
     "mass": {"lognormal": {"median": 0.02, "sigma": 0.5}}, "fragments_flown": 200}]})";

// Leaves the seed, rings, wind and default mass as they are and keeps one zone, which then stands
// first in its own run, whatever its place in zonedField.
json zoneAlone(std::size_t zone) {
  json given = json::parse(zonedField);
  given["zones"] = json::array({given["zones"][zone]});
  return given;
}

// The second row leaves out both azimuth and weight: its azimuth is drawn from the uniform 0 to 90
// above, and its weight counts as 1. The form coefficient, given only there, is 1 for the other
// rows.
const char* const measuredField = R"({
  "entries": {"step": "5"}, "seed": 9, "rings": {"width": 25, "to": 2000}, "sectors": 3,
  "azimuth": {"uniform": {"from": 0, "to": 90}},
  "fragments": [
    {"mass": 0.01, "speed": 300, "elevation": 10, "azimuth": 0, "weight": 1},
    {"mass": 0.02, "speed": 400, "elevation": 20, "form_coefficient": 1.25},
    {"mass": 0.005, "speed": 500, "elevation": 30, "azimuth": 270, "weight": 3},
    {"mass": 0.04, "speed": 250, "elevation": 5, "azimuth": 130, "weight": 0.5},
    {"mass": 0.01, "speed": 200, "elevation": 45, "azimuth": 180, "weight": 1.5}]})";

// Flies each shard by itself on two threads, passes its tally through the partial's JSON text and
// merges the texts. The outputs are written from the description and tally the merge gives back,
// so anything lost on the way through the text would show. No impacts are collected, so that
// member stays empty and callers compare only the summary and the rings.
Outputs merged(const FieldDescription& description, std::uint64_t shards) {
  std::vector<PartialText> parts;
  // Shards are numbered from 1, so the unsigned counter stops at 0 and never wraps.
  for (std::uint64_t s = shards; s >= 1; --s) {  // in reverse: the order must not matter
    const FieldTally tally = simulateField(description, shardRange(description.fragmentsFlown, s, shards), {2, nullptr, {}});
    parts.push_back({partialFileName({s, shards}), partialJson(description, tally, {s, shards}, "test")});
  }
  const MergedField field = mergePartials(parts);
  return {summaryJson(field.description, field.tally, "test"), ringsCsv(field.description, field.tally), {}};
}

TEST(WeightedField, ThreadsAndShardsGiveTheSameBytesWithZonesAndWithMeasuredFragments) {
  // Zones with a list of criteria too: each zone's counts then stand by criterion.
  json listed = json::parse(zonedField);
  listed["hazards"] = json::parse(R"([{"name": "people"}, {"name": "glass", "energy": 20, "area": 18.6}])");
  for (const std::string& text : {std::string(zonedField), std::string(measuredField), listed.dump()}) {
    const FieldDescription description = described(text);
    // Without this guard the comparisons below could pass on a field whose fragments all weigh the
    // same, and say nothing of the weighted sums.
    ASSERT_TRUE(description.weighted());
    const Outputs one = fly(description, 1);
    const Outputs eight = fly(description, 8);
    EXPECT_EQ(one.summary, eight.summary);
    EXPECT_EQ(one.rings, eight.rings);
    EXPECT_EQ(one.impacts, eight.impacts);
    // Neither the 500 fragments of the zoned field nor the 5 measured ones divide by 3, so the
    // shards cannot all be the same size.
    const Outputs shards = merged(description, 3);
    EXPECT_EQ(shards.summary, one.summary);
    EXPECT_EQ(shards.rings, one.rings);
  }
}

// Passes only if a fragment's draw does not depend on where its zone stands in the list: the zone
// "high" starts after 300 others in the whole run, but at fragment 0 when flown alone.
TEST(WeightedField, TwoZonesGiveTheRingsOfTheTwoSingleZoneRunsAdded) {
  const FieldDescription both = described(zonedField);
  const FieldTally whole = simulateField(both, {0, both.fragmentsFlown});
  FieldTally added(both);
  for (std::size_t z = 0; z < 2; ++z) {
    const FieldDescription alone = parseFieldDescription(zoneAlone(z));
    FieldTally one = simulateField(alone, {0, alone.fragmentsFlown});
    // Alone, either zone is the first and only one of its run, so its per-zone counts would not
    // line up with the two zones of the sum. They are dropped before the merge, and the whole
    // run's zone counts are checked against the description further down.
    one.zones.clear();
    added.merge(one);
  }
  // Counts and weights are compared for equality, not nearness: adding the fragments up in another
  // order or grouping must not change a single cell.
  EXPECT_EQ(whole.cellFlown, added.cellFlown);
  EXPECT_EQ(whole.cellWeight, added.cellWeight);
  EXPECT_EQ(whole.hazards.front().cells, added.hazards.front().cells);
  EXPECT_EQ(whole.hazards.front().cellWeight, added.hazards.front().cellWeight);
  EXPECT_EQ(whole.distanceWeight, added.distanceWeight);
  // Two tallies without a hazardous fragment would agree on the hazard cells as well, so at least
  // one is required.
  EXPECT_GT(whole.hazards.front().hazardous, 0u);
  // Each zone keeps its real count: its fragments' weights add up to it.
  for (std::size_t z = 0; z < 2; ++z) {
    const Zone& zone = both.zones[z];
    // All fragments of a zone weigh the same, so the weight of its first one times its flown count
    // is the zone's sum: 10 × 300 = 3000 for "low" and 5 × 200 = 1000 for "high".
    const double sum = both.weights.fragments(both.weights.unitsOf(zone.first) * zone.fragmentsFlown);
    EXPECT_NEAR(sum, zone.fragmentsReal, 1e-9 * zone.fragmentsReal);
    EXPECT_EQ(whole.zones[z].counts.flown, zone.fragmentsFlown);
  }
}

TEST(WeightedField, ZonesDrawInsideTheirBands) {
  const FieldDescription description = described(zonedField);
  for (std::uint64_t i = 0; i < description.fragmentsFlown; ++i) {
    const FragmentDraw draw = drawFragment(description, i);
    const Band& band = description.zones[description.zoneOf(i)].band;
    const double elevation = draw.entries[*entryIndex("angle")];
    // The drawn elevation is stored as a float, so the band's edge is rounded the same way before
    // comparing. Otherwise a draw on an edge that a float cannot hold exactly could seem to lie
    // outside the band.
    EXPECT_GE(elevation, static_cast<float>(band.elevationFrom)) << i;
    EXPECT_LE(elevation, static_cast<float>(band.elevationTo)) << i;
    // The azimuth is compared as it is, without wrapping: in the band from -45 to 135, a draw of
    // -10 must stay -10 and not turn into 350.
    EXPECT_GE(draw.azimuthDeg, band.azimuthFrom) << i;
    EXPECT_LE(draw.azimuthDeg, band.azimuthTo) << i;
  }
}

// Without fragments_flown of their own, the zones share the field's in
// proportion to their real fragments, the remainders to the largest parts.
TEST(WeightedField, ZonesShareTheFlownFragmentsInProportion) {
  // Each zone first gets the whole part of its share, then the fragments left over go to the
  // largest remainders. For 21 the whole parts 2, 4 and 14 leave one, which goes to the .7. Three
  // equal zones sharing 10 get 3 each, and the tie for the last one goes to the first zone.
  const struct {
    const char* reals;
    std::uint64_t flown;
    std::vector<std::uint64_t> shares;
  } cases[] = {
      {"[1, 1, 1]", 10, {4, 3, 3}},
      {"[3, 1]", 8, {6, 2}},
      {"[1, 2, 7]", 21, {2, 4, 15}},  // 2.1, 4.2, 14.7
  };
  for (const auto& c : cases) {
    json given = json::parse(zonedField);
    // The zones become bands of 10 degrees stacked from 0 upwards. They touch at their edges,
    // which the parser allows, and none gives its own fragments_flown, as one that did would not
    // share the field's.
    json zones = json::array();
    const json reals = json::parse(c.reals);
    for (std::size_t z = 0; z < reals.size(); ++z)
      zones.push_back({{"elevation", {10.0 * z, 10.0 * z + 10}}, {"fragments_real", reals[z]}});
    given["zones"] = zones;
    given["fragments_flown"] = c.flown;
    const FieldDescription d = parseFieldDescription(given);
    std::vector<std::uint64_t> shares;
    for (const Zone& zone : d.zones) shares.push_back(zone.fragmentsFlown);
    EXPECT_EQ(shares, c.shares) << c.reals;
    EXPECT_EQ(d.fragmentsFlown, c.flown);
  }
}

TEST(WeightedField, MeasuredFragmentsFlyAsTheyStand) {
  const FieldDescription description = described(measuredField);
  // Fatal on failure, since the loop below indexes the five rows by fragment number. The flown
  // count comes from the rows, as the description gives none.
  ASSERT_EQ(description.fragmentsFlown, 5u);
  EXPECT_DOUBLE_EQ(description.fragmentsReal, 1 + 1 + 3 + 0.5 + 1.5);
  std::ostringstream out;
  ImpactsCsv csv(out, description);
  const FieldTally tally = simulateField(description, {0, 5}, {1, &csv, {}});
  EXPECT_EQ(tally.counts.flown, 5u);
  std::size_t rows = 0;
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) ++rows;
  EXPECT_EQ(rows, 1 + 5u);  // a header and a row a fragment
  const json fragments = json::parse(measuredField)["fragments"];
  for (std::uint64_t i = 0; i < 5; ++i) {
    const FragmentDraw draw = drawFragment(description, i);
    const json& row = fragments[i];
    // The row's double is narrowed to float just as the entry was, so equality holds even for
    // 0.01, which neither type stores exactly.
    EXPECT_EQ(draw.entries[*entryIndex("mass")], static_cast<float>(row["mass"].get<double>()));
    EXPECT_EQ(draw.entries[*entryIndex("speed")], static_cast<float>(row["speed"].get<double>()));
    EXPECT_EQ(draw.entries[*entryIndex("angle")], static_cast<float>(row["elevation"].get<double>()));
    EXPECT_EQ(draw.entries[*entryIndex("form_coefficient")], static_cast<float>(row.value("form_coefficient", 1.0)));
    // An azimuth the row lacks is the description's draw for that fragment.
    const double azimuth = row.contains("azimuth")
                               ? row["azimuth"].get<double>()
                               : sample(Uniform{0, 90}, fragmentWords(description.seed, i, DrawnQuantity::azimuth));
    // The azimuth stays a double, so it is compared without a cast. For the row that lacks one,
    // equality pins the seed, the fragment's number and the quantity the random words are drawn
    // for.
    EXPECT_EQ(draw.azimuthDeg, azimuth);
  }
}

// Weights of 2 double every weighted figure: ×2 is exact, so bit for bit.
TEST(WeightedField, AWeightOfTwoDoublesTheDensities) {
  json ones = json::parse(measuredField), twos = ones;
  for (json& row : ones["fragments"]) row["weight"] = 1;
  for (json& row : twos["fragments"]) row["weight"] = 2;
  // One hazardous fragment near the source, so some cell has a density.
  for (json* given : {&ones, &twos}) (*given)["rings"] = {{"width", 200}, {"to", 2000}};
  const FieldDescription a = parseFieldDescription(ones), b = parseFieldDescription(twos);
  const FieldTally ta = simulateField(a, {0, 5}), tb = simulateField(b, {0, 5});
  std::vector<RingRow> rowsA, rowsB;
  forEachRingRow(a, ta, [&](const RingRow& r) { rowsA.push_back(r); });
  forEachRingRow(b, tb, [&](const RingRow& r) { rowsB.push_back(r); });
  // Fatal on failure, because the loop below reads both lists with one index.
  ASSERT_EQ(rowsA.size(), rowsB.size());
  bool someDensity = false;
  for (std::size_t i = 0; i < rowsA.size(); ++i) {
    // The flown count is the number of fragments simulated, not the number they stand for, so it
    // is the one figure that does not double.
    EXPECT_EQ(rowsB[i].flown, rowsA[i].flown);
    EXPECT_EQ(rowsB[i].weighted, 2 * rowsA[i].weighted);
    EXPECT_EQ(rowsB[i].hazardousWeighted, 2 * rowsA[i].hazardousWeighted);
    EXPECT_EQ(rowsB[i].density, 2 * rowsA[i].density);
    // The interval doubles in empty cells too: there it is scaled by the heaviest weight of the
    // field, which is 2 in the one run and 1 in the other.
    EXPECT_EQ(rowsB[i].densityLow, 2 * rowsA[i].densityLow);
    EXPECT_EQ(rowsB[i].densityHigh, 2 * rowsA[i].densityHigh);
    // Zero equals twice zero, so without one cell of real density the density checks would prove
    // nothing.
    someDensity = someDensity || rowsA[i].density > 0;
  }
  EXPECT_TRUE(someDensity);
}

// A cell's interval is its flown count's, scaled by the mean weight there;
// an empty cell's upper end takes the heaviest weight of the field.
TEST(WeightedField, TheIntervalIsTheFlownCountsScaledByTheCellsMeanWeight) {
  const FieldDescription description = described(measuredField);
  const FieldTally tally = simulateField(description, {0, 5});
  PoissonCache cache;
  bool sawEmpty = false, sawFull = false;
  for (std::size_t ring = 0; ring < description.rings.count; ++ring) {
    for (std::size_t s = 0; s < description.sectors; ++s) {
      // Cells lie ring by ring with the sectors side by side: with 3 sectors, sector 1 of ring 2
      // is cell 7.
      const std::size_t at = ring * description.sectors + s;
      const CellDensity d = cellDensity(description, tally, 0, {ring, s}, cache);
      // The area of one cell is its ring's area over the 3 sectors of measuredField, so the
      // divisor must follow that text. Between radii 25 and 50 it is π × 1875 / 3, about 1963.5.
      const double area = M_PI * (std::pow(outerRadius(description, ring), 2) - std::pow(innerRadius(description, ring), 2)) / 3;
      const std::uint64_t k = tally.hazards[0].cells[at];
      const double sum = description.weights.fragments(tally.hazards[0].cellWeight[at]);
      // Two hazardous fragments weighing 0.5 and 1.5 would give a sum of 2 and a mean of 1, so the
      // cell would take the plain interval for a count of 2.
      const double mean = k > 0 ? sum / static_cast<double>(k) : 3;  // the heaviest row weighs 3
      const PoissonInterval interval = poissonInterval(k);
      EXPECT_NEAR(d.value, sum / area, 1e-12 * (sum / area + 1e-300));
      // The tolerance is taken from the upper end because the lower end of an empty cell is 0 and
      // would leave no room for rounding.
      EXPECT_NEAR(d.low, mean * interval.low / area, 1e-12 * d.high);
      EXPECT_NEAR(d.high, mean * interval.high / area, 1e-12 * d.high);
      (k > 0 ? sawFull : sawEmpty) = true;
    }
  }
  EXPECT_TRUE(sawEmpty);
}

TEST(WeightedField, BadZonesAndFragmentsAreOneLineNamingTheKey) {
  // The extra text lands right after the zones value, so it must begin with a comma and hold whole
  // keys.
  const auto zoned = [](const char* zones, const char* more = "") {
    return std::string(R"({"seed": 1, "rings": {"width": 10, "to": 100}, "mass": {"fixed": 0.01},
                           "speed": {"fixed": 300}, "zones": )") + zones + more + "}";
  };
  const auto measured = [](const char* fragments, const char* more = "") {
    return std::string(R"({"seed": 1, "rings": {"width": 10, "to": 100}, "fragments": )") + fragments + more + "}";
  };
  // Two cases need some arithmetic. The azimuth band from 300 to 420 runs through north to 60, so
  // it overlaps the one from 0 to 30. With 1 and 1000 real fragments sharing 10 flown, the first
  // zone's part is about 0.01 and the one left over goes to the second, so the first gets none.
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5, "fragments_flown": 5},
                 {"elevation": [20, 40], "fragments_real": 5, "fragments_flown": 5}])"),
       "zones[1]: shares directions with zones[0]: zones are disjoint bands (they may touch at an edge)"},
      {zoned(R"([{"elevation": [0, 30], "azimuth": [300, 420], "fragments_real": 5, "fragments_flown": 5},
                 {"elevation": [10, 20], "azimuth": [0, 30], "fragments_real": 5, "fragments_flown": 5}])"),
       "zones[1]: shares directions with zones[0]: zones are disjoint bands (they may touch at an edge)"},
      {zoned(R"([{"elevation": [30, 10], "fragments_real": 5, "fragments_flown": 5}])"),
       "zones[0].elevation: empty (to must exceed from)"},
      {zoned(R"([{"elevation": [0, 95], "fragments_real": 5, "fragments_flown": 5}])"),
       "zones[0].elevation[1]: must be at most 90"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5}])"),
       "zones[0].fragments_flown: missing (give it, or fragments_flown for the whole field)"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 1}, {"elevation": [30, 40], "fragments_real": 1000}])",
             R"(, "fragments_flown": 10)"),
       "zones[0]: its share of fragments_flown is no fragment: fly more, or give the zone its own fragments_flown"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5, "fragments_flown": 5}])", R"(, "fragments_flown": 6)"),
       "fragments_flown: 6 is not the zones' 5"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5, "fragments_flown": 5}])", R"(, "elevation": {"fixed": 5})"),
       "elevation: given with \"zones\": each zone gives its own"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5, "fragments_flown": 5, "mass": {"fixed": -1}}])"),
       "zones[0].mass.fixed: must be positive"},
      {zoned("[]"), "zones: names no zone"},
      {zoned(R"([{"elevation": [0, 30], "fragments_real": 5, "fragments_flown": 5}])",
             R"(, "fragments": [{"mass": 1, "speed": 1, "elevation": 1}])"),
       "zones: given with \"fragments\": the fragments are measured, or drawn by zones, not both"},
      {measured(R"([{"mass": 0.01, "speed": 300, "elevation": 10, "weight": 0}])"),
       "fragments[0].weight: must be positive"},
      {measured(R"([{"mass": 0.01, "speed": 300}])"), "fragments[0].elevation: missing"},
      {measured(R"([{"mass": 0.01, "speed": 300, "elevation": 10, "spin": 3}])"), "fragments[0].spin: unknown key"},
      {measured(R"([{"mass": 0.01, "speed": 300, "elevation": 10}])", R"(, "mass": {"fixed": 1})"),
       "mass: given with \"fragments\": each fragment's row gives it"},
      {measured(R"("arena.csv")"),
       "fragments: a CSV file of fragments is read where the description is read from a file, relative to it"},
      {measured("[]"), "fragments: holds no fragment"},
  };
  for (const auto& c : cases) {
    try {
      parseFieldDescription(json::parse(c.text));
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FieldDescriptionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
}

TEST(WeightedField, ACsvFileOfFragmentsIsReadRowByRowAndABadRowNamedByItsLine) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "weighted_field_test_arena.csv";
  const auto read = [&](const char* text) {
    // The stream is a temporary, destroyed at the end of this statement, so the text is flushed
    // and the file closed before it is read. Opening it also truncates, so nothing of the previous
    // case remains.
    std::ofstream(file) << text;
    // The second argument is the name the errors give, which keeps the expected messages free of
    // the temporary directory's path.
    return measuredFragmentsCsv(file.string(), "arena.csv");
  };
  // Covers what the reader lets pass: an empty cell leaves its key out instead of giving 0, the
  // note column is ignored, the blank line is skipped, and spaces and a plus sign around a number
  // are accepted.
  const json rows = read("mass,speed,elevation,azimuth,note\n0.01,300,10,,first\n\n0.02, +400 ,20,45,\n");
  EXPECT_EQ(rows, json::parse(R"([{"mass": 0.01, "speed": 300, "elevation": 10},
                                  {"mass": 0.02, "speed": 400, "elevation": 20, "azimuth": 45}])"));
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"mass,speed,elevation\n0.01,300,10\n0.01,fast,10\n", "fragments: arena.csv line 3: speed: \"fast\" is not a number"},
      {"mass,speed,elevation\n0.01,300,10\n\n-1,300,10\n", "fragments: arena.csv line 4: mass: must be positive"},
      {"mass,speed,elevation,weight\n0.01,300,10,0\n", "fragments: arena.csv line 2: weight: must be positive"},
      {"mass,speed,elevation\n0.01,300,\n", "fragments: arena.csv line 2: elevation: missing"},
      {"mass,speed,elevation\n0.01,300\n", "fragments: arena.csv line 2: 2 cells, where the header has 3"},
      {"mass,speed\n0.01,300\n", "fragments: arena.csv line 1: no column elevation (the header names mass, speed and elevation)"},
      {"mass,speed,elevation\n", "fragments: arena.csv: holds no fragment"},
  };
  for (const auto& c : cases) {
    try {
      read(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FieldDescriptionError& error) {
      EXPECT_EQ(std::string(error.what()), c.message);
    }
  }
  std::filesystem::remove(file);
}

// A partial's weights must be sums its fragments can have, and its zones'
// counts must add up to its own.
TEST(WeightedField, TheMergeRefusesTamperedWeightsAndZoneCounts) {
  const FieldDescription description = described(zonedField);
  const FieldTally tally = simulateField(description, shardRange(description.fragmentsFlown, 1, 2));
  const FieldTally other = simulateField(description, shardRange(description.fragmentsFlown, 2, 2));
  // The second partial stays as written in every case, so a refusal can only come from the change
  // made to the first.
  const std::string second = partialJson(description, other, {2, 2}, "test");
  const struct {
    const char* what;
    std::function<void(json&)> tamper;
    const char* message;
  } cases[] = {
      {"a cell weighing more than its fragments can",
       [](json& j) { j["cell_weights"][0][1] = "340282366920938463463374607431768211455"; },
       "part-1-of-2.json: cell_weights[0]: weighs more or less than its"},
      {"a weight that is no text of digits", [](json& j) { j["cell_weights"][0][1] = 12; },
       "part-1-of-2.json: cell_weights[0][1]: must be a text of decimal digits (a sum of weights)"},
      {"a cell without weights", [](json& j) { j["cell_weights"].erase(0); },
       "part-1-of-2.json: cell_weights: cell"},
      {"zones' counts that do not add up", [](json& j) { j["zones"][0]["landed"] = j["zones"][0]["landed"].get<int>() - 1; },
       "part-1-of-2.json: zones: the zones' counts do not add up to the partial's"},
  };
  for (const auto& c : cases) {
    // The partial is written and parsed anew for each case, so one case's change does not carry
    // over into the next.
    json j = json::parse(partialJson(description, tally, {1, 2}, "test"));
    c.tamper(j);
    try {
      mergePartials({{"part-1-of-2.json", j.dump()}, {"part-2-of-2.json", second}});
      ADD_FAILURE() << c.what;
    } catch (const FieldMergeError& error) {
      // Only the start of the message is compared, as the expected texts stop before the details,
      // such as the cell concerned.
      EXPECT_EQ(std::string(error.what()).substr(0, std::string(c.message).size()), c.message) << c.what;
    }
  }
}

}  // namespace
}  // namespace fragtraj::field
