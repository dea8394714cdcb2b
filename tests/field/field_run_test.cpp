// Whole fields: the vacuum closed form, the same bytes for every thread
// count and split, the merge's refusals, and impacts that rerun bit for bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <numbers>
#include <sstream>

#include <tbb/parallel_for.h>

#include "base/number_text.h"
#include "base/entry_check.h"
#include "field/field_partial.h"
#include "field/field_outputs.h"
#include "field/field_run.h"
#include "field/field_summary.h"
#include "field/impacts_file.h"
#include "field/poisson_interval.h"
#include "flight/calculator_check.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// Leaves the flight to the text. windyField names none, and the merge test below expects its
// shards to be reported as flown by the accurate flight.
FieldDescription descriptionFrom(const char* text) { return parseFieldDescription(json::parse(text)); }

// TEXT flown by FLIGHT.
FieldDescription descriptionFrom(const char* text, Flight flight) {
  // Sets the key after parsing and replaces one already given, so a single text serves both
  // flights.
  json given = json::parse(text);
  given["flight"] = std::string(flightName(flight));
  return parseFieldDescription(given);
}

// Tests that must hold for either flight loop over this list and name the flight in their failure
// messages.
constexpr Flight bothFlights[] = {Flight::accurate, Flight::calculator};

// In vacuum a fragment launched at θ with speed v from the ground lands at
// R = (v²/g)·sin 2θ. Isotropic over the upper hemisphere, sin θ is uniform,
// and R ≤ r for θ ≤ θ₁ or θ ≥ 90° − θ₁, θ₁ = ½·asin(r·g/v²):
// P(R ≤ r) = sin θ₁ + 1 − cos θ₁. The accurate flight lands every fragment;
// the calculator's stop rule lands none within 10 m.
TEST(FieldRun, VacuumRingCountsFollowTheClosedForm) {
  for (const Flight flight : bothFlights) {
    SCOPED_TRACE(flightName(flight));
    const FieldDescription description = descriptionFrom(R"({
      "entries": {"launch_y": "0", "step": "5"},
      "mass": {"fixed": 0.01}, "speed": {"fixed": 100},
      "elevation": {"isotropic": {"from": 0, "to": 90}}, "form_coefficient": {"fixed": 0},
      "fragments_real": 4000, "fragments_flown": 4000, "seed": 11,
      "rings": {"width": 50, "to": 1100}})", flight);
    const FieldTally tally = simulateField(description, {0, description.fragmentsFlown});
    // The expected counts below are scaled to 4000, so each fragment must have landed or come down
    // short. One that ended otherwise would be absent from all the cells and skew the sum, so the
    // test stops here.
    ASSERT_EQ(tally.counts.landed + tally.counts.cameDownShort, 4000u);
    EXPECT_EQ(tally.counts.unresolved, tally.counts.cameDownShort);
    // The inner edge of the first cell: 0 m for the accurate flight, 10 m for the calculator,
    // whose fragments nearer than that are counted as come down short.
    const double shortOf = flight == Flight::accurate ? 0 : 10;
    if (flight == Flight::accurate) {
      EXPECT_EQ(tally.counts.cameDownShort, 0u);
    }
    // reach is v²/g = 10000 / 9.80665, about 1019.7 m, the greatest range in vacuum.
    const double g = 9.80665, v = 100, reach = v * v / g;
    const auto below = [&](double r) {
      // Past the reach the argument of asin exceeds 1 and the result would be NaN. All fragments
      // land within such a distance, so the probability is 1.
      if (r >= reach) return 1.0;
      // For r = 500 the argument is 0.490 and θ₁ about 0.256 rad, so the probability is 0.253 +
      // 0.033 = 0.286: about 1144 of the 4000 fragments land within 500 m.
      const double theta1 = 0.5 * std::asin(r * g / (v * v));
      return std::sin(theta1) + 1 - std::cos(theta1);
    };
    double chi2 = 0;
    int used = 0;
    // Adds one term of Pearson's chi-square and counts the cell. It divides by the expected count,
    // so a cell that expects nothing must not be passed in.
    const auto addCell = [&](double expected, double observed) {
      chi2 += (observed - expected) * (observed - expected) / expected;
      ++used;
    };
    // The calculator's short fragments form a cell of their own, with about 20 expected within 10
    // m. Without it the expected counts would not add up to 4000.
    if (shortOf > 0) addCell(4000 * below(shortOf), static_cast<double>(tally.counts.cameDownShort));
    for (std::size_t ring = 0; ring < description.rings.count; ++ring) {
      // Ring 0 starts at shortOf, since fragments nearer than that are already in the cell above.
      // No sectors are asked for, so the ring number alone is the index into cellFlown.
      const double inner = ring == 0 ? shortOf : ring * 50.0;
      const double expected = 4000 * (below((ring + 1) * 50.0) - below(inner));
      const double observed = static_cast<double>(tally.cellFlown[ring]);
      // The exact comparison with 0 works because below returns 1.0 for both edges past the reach.
      // The ring from 1050 to 1100 m is such a ring; the one from 1000 to 1050 m still holds the
      // reach and is tested as a cell.
      if (expected == 0) {
        EXPECT_EQ(observed, 0) << "ring " << ring << " lies beyond v²/g";
        continue;
      }
      addCell(expected, observed);
    }
    // One degree of freedom is lost because the total is fixed at 4000: 21 rings leave 20 for the
    // accurate flight, and the extra short cell leaves 21 for the calculator. The seed is fixed,
    // so the outcome does not vary from run to run.
    EXPECT_LT(chi2, chiSquareQuantile(0.999, used - 1)) << used << " rings";
    // Range is flat around 45°: launches within about 1.3° of it land within 1 m of the reach.
    // Some 125 of the 4000 are expected there, so the farthest one must come this close.
    EXPECT_LE(tally.maxDistance, reach + 1);
    EXPECT_GT(tally.maxDistance, reach - 1);
  }
}

// A field with drag, wind and every drawn kind, small enough to fly often.
const char* const windyField = R"({
  "entries": {"step": "5"},
  "mass": {"mott": {"mu": 0.001}}, "speed": {"normal": {"mean": 900, "sd": 60}},
  "elevation": {"zones": [[-10, 10, 3], [10, 40, 5], [40, 80, 2]]},
  "azimuth": {"uniform": {"from": -30, "to": 200}},
  "form_coefficient": {"uniform": {"from": 0.8, "to": 1.4}},
  "wind": {"speed": 6, "direction": 250},
  "fragments_real": 2500, "fragments_flown": 301, "seed": 42,
  "rings": {"width": 20, "to": 600}, "sectors": 6, "range_bin": 2})";

// Compares the finished texts, so a sum that depended on the order in which threads ended would
// show in its last digits. The 301 fragments do not divide evenly among 8 threads.
TEST(FieldRun, SameBytesForOneAndEightThreads) {
  for (const Flight flight : bothFlights) {
    const FieldDescription description = descriptionFrom(windyField, flight);
    const Outputs one = fly(description, 1);
    const Outputs eight = fly(description, 8);
    EXPECT_EQ(one.summary, eight.summary) << flightName(flight);
    EXPECT_EQ(one.rings, eight.rings) << flightName(flight);
    EXPECT_EQ(one.impacts, eight.impacts) << flightName(flight);
    // Two equally empty or wrong summaries would pass the comparisons above; this makes sure that
    // the whole field was flown.
    EXPECT_NE(one.summary.find("\"flown\": 301"), std::string::npos) << one.summary;
  }
}

// Flies each shard by itself and writes it as a partial with its file name. Shards are numbered
// from 1, so shard s sits at index s − 1 of the result. The default version is the one fly writes
// into its summary, without which a merged summary could not equal the unsplit one.
std::vector<PartialText> shardsOf(const FieldDescription& description, std::uint64_t shards, const std::string& version = "test") {
  std::vector<PartialText> parts;
  for (std::uint64_t s = 1; s <= shards; ++s) {
    const FieldTally tally = simulateField(description, shardRange(description.fragmentsFlown, s, shards), {2, nullptr, {}});
    parts.push_back({partialFileName({s, shards}), partialJson(description, tally, {s, shards}, version)});
  }
  return parts;
}

TEST(FieldRun, FourShardsMergedInAnyOrderGiveTheUnsplitBytes) {
  for (const Flight flight : bothFlights) {
    const FieldDescription description = descriptionFrom(windyField, flight);
    const Outputs whole = fly(description, 4);
    std::vector<PartialText> parts = shardsOf(description, 4);
    // The parts now come in the order 4, 2, 3, 1, so a merge that relied on the order given would
    // be found out.
    std::swap(parts[0], parts[3]);
    const MergedField merged = mergePartials(parts);
    EXPECT_EQ(summaryJson(merged.description, merged.tally, merged.programVersion), whole.summary);
    EXPECT_EQ(ringsCsv(merged.description, merged.tally), whole.rings);
  }
}

// Builds five further sets of shards from the same field, each differing in one respect: seed,
// number of shards, program version, flight or tolerance. Swapping one of these shards into the
// sound set leaves a single reason to refuse the parts that are present.
TEST(FieldMerge, NamesLostRepeatedAndForeignShards) {
  const FieldDescription description = descriptionFrom(windyField);
  const std::vector<PartialText> parts = shardsOf(description, 4);
  json otherSeed = json::parse(windyField);
  otherSeed["seed"] = 43;
  const std::vector<PartialText> foreign = shardsOf(parseFieldDescription(otherSeed), 4);
  const std::vector<PartialText> halves = shardsOf(description, 2);
  const std::vector<PartialText> newer = shardsOf(description, 4, "other");
  const std::vector<PartialText> byCalculator = shardsOf(descriptionFrom(windyField, Flight::calculator), 4);
  json looser = json::parse(windyField);
  looser["rtol"] = 1e-6;
  const std::vector<PartialText> toLooser = shardsOf(parseFieldDescription(looser), 4);
  PartialText damaged = parts[1];
  // The sought text is 9 characters long, so the cut falls just behind the opening bracket of the
  // list. The parser then runs out of text one column past the end, which is the size + 1 in the
  // expected message.
  damaged.text.resize(damaged.text.find("\"cells\":[") + 9);  // cut short between two values

  struct Case {
    std::vector<PartialText> given;
    std::string error;
  };
  // The first partial given is the one the others are measured against, so the messages name part
  // 1 as the reference. Some sets are incomplete as well: the damaged part comes without shards 3
  // and 4, and the part of 2 without its fellows. The expected error shows that a bad partial is
  // reported before missing shards.
  const Case cases[] = {
      {{parts[0], parts[1], parts[3]}, "shard 3 of 4 missing"},
      {{parts[0]}, "shards 2, 3, 4 of 4 missing"},
      {{parts[0], parts[1], {"copy.json", parts[1].text}, parts[2], parts[3]},
       "copy.json: shard 2 of 4 given twice (also part-2-of-4.json)"},
      {{parts[0], foreign[1], parts[2], parts[3]},
       "part-2-of-4.json: from another field (description " + foreign[1].text.substr(0, 0) +
           parseFieldDescription(otherSeed).hash + ", not " + description.hash + " as part-1-of-4.json)"},
      {{parts[0], halves[1]}, "part-2-of-2.json: shard 2 of 2, not of 4 as part-1-of-4.json"},
      {{parts[0], byCalculator[1], parts[2], parts[3]},
       "part-2-of-4.json: flown by the calculator, part-1-of-4.json by the accurate flight"},
      {{parts[0], toLooser[1], parts[2], parts[3]}, "part-2-of-4.json: flown to rtol 1e-06, part-1-of-4.json to rtol 1e-08"},
      {{parts[0], newer[1], parts[2], parts[3]},
       "part-2-of-4.json: written by fragtraj other, part-1-of-4.json by test"},
      {{parts[0], damaged},
       "part-2-of-4.json: not a partial field result (the text ends inside a JSON value (cut short?) (column " +
           std::to_string(damaged.text.size() + 1) + "))"},
      {{{"notes.txt", "{\"a\": 1}"}}, "notes.txt: not a partial field result"},
  };
  // The message is compared whole here, unlike in the next test, where only its start is.
  for (const Case& c : cases) {
    try {
      mergePartials(c.given);
      ADD_FAILURE() << "merged: " << c.error;
    } catch (const FieldMergeError& error) {
      EXPECT_EQ(error.what(), c.error);
    }
  }
}

// Each rule a partial keeps, broken once in an otherwise sound shard: the
// merge names the partial and the rule, and the untouched set still merges.
TEST(FieldMerge, RefusesEachTamperedPartialNamingTheRuleItBreaks) {
  const FieldDescription description = descriptionFrom(windyField);
  const std::vector<PartialText> parts = shardsOf(description, 2);
  const json sound = json::parse(parts[1].text);
  // The cases that repeat a cell or a bin write to the second entry of each list, so there must be
  // two.
  ASSERT_GE(sound["cells"].size(), 2u);
  ASSERT_GE(sound["distance_bins"].size(), 2u);
  // One case raises hazardous by 1 to break the sum over the cells. That must not break hazardous
  // <= landed first, so there has to be room between the two. It also means that landed is at
  // least 1, which the cases setting another count to flown need in order to exceed it.
  ASSERT_LT(sound["counts"]["hazardous"].get<std::uint64_t>(), sound["counts"]["landed"].get<std::uint64_t>());
  const std::uint64_t flown = sound["counts"]["flown"];
  // The cells are numbered from 0 across rings and sectors: 30 rings of 6 sectors make 180 cells,
  // so 179 is the greatest number allowed and 180 the first one refused.
  const std::uint64_t cellCount = description.rings.count * description.sectors;
  // The cell and bin numbers depend on where the fragments fell, so the expected messages take
  // them from the sound partial.
  const std::string firstCell = std::to_string(sound["cells"][0][0].get<std::uint64_t>());
  const std::string firstBin = std::to_string(sound["distance_bins"][0][0].get<std::uint64_t>());
  // rule is only a label for failures. tamper changes a copy of the sound partial in place, and
  // error is the start of the message expected after the partial's name.
  struct Case {
    const char* rule;
    std::function<void(json&)> tamper;
    std::string error;
  };
  // A single change often breaks several rules: raising landed above flown also upsets the sum
  // over the cells. The expected text names the rule that must be reported first, so these cases
  // fix the order of the checks too.
  const Case cases[] = {
      {"a negative count", [](json& j) { j["counts"]["faulted"] = -1; }, "counts.faulted: must not be negative"},
      {"a fractional count", [](json& j) { j["counts"]["landed"] = j["counts"]["landed"].get<double>() + 0.5; },
       "counts.landed: must be a whole number"},
      {"a count not a number", [](json& j) { j["counts"]["hazardous"] = "3"; }, "counts.hazardous: must be a whole number"},
      {"a count missing", [](json& j) { j["counts"].erase("not_placed"); }, "counts.not_placed: missing"},
      {"landed above flown", [flown](json& j) { j["counts"]["landed"] = flown + 1; },
       "its counts break the rule landed <= flown"},
      {"hazardous above landed", [](json& j) { j["counts"]["hazardous"] = j["counts"]["landed"].get<int>() + 1; },
       "its counts break the rule hazardous <= landed"},
      {"faulted above flown", [flown](json& j) { j["counts"]["faulted"] = flown + 1; },
       "its counts break the rule faulted <= flown"},
      {"ended and landed above flown", [flown](json& j) { j["counts"]["ended_without_landing"] = flown; },
       "its counts break the rule landed + ended_without_landing + unresolved <= flown"},
      {"unresolved and landed above flown", [flown](json& j) { j["counts"]["unresolved"] = flown; },
       "its counts break the rule landed + ended_without_landing + unresolved <= flown"},
      {"refined above flown", [flown](json& j) { j["counts"]["refined"] = flown + 1; },
       "its counts break the rule refined <= flown"},
      {"not placed above landed", [](json& j) { j["counts"]["not_placed"] = j["counts"]["landed"].get<int>() + 1; },
       "its counts break the rule not_placed <= landed"},
      {"hazardous beyond above beyond",
       [](json& j) { j["counts"]["hazardous_beyond_rings"] = j["counts"]["beyond_rings"].get<int>() + 1; },
       "its counts break the rule hazardous_beyond_rings <= beyond_rings"},
      {"a cell removed", [](json& j) { j["cells"].erase(0); },
       "its counts break the rule cells + beyond_rings + not_placed = landed"},
      {"hazardous not in the cells", [](json& j) { j["counts"]["hazardous"] = j["counts"]["hazardous"].get<int>() + 1; },
       "its counts break the rule cells' hazardous + hazardous_beyond_rings = hazardous"},
      {"a bin removed", [](json& j) { j["distance_bins"].erase(0); },
       "its counts break the rule distance bins = landed - not_placed"},
      {"a cell's hazardous above its flown", [](json& j) { j["cells"][0][2] = j["cells"][0][1].get<int>() + 1; },
       "cells[0]: "},
      {"a cell given twice", [](json& j) { j["cells"][1][0] = j["cells"][0][0]; },
       "cells[1]: cell " + firstCell + " given twice"},
      {"a cell outside the rings", [cellCount](json& j) { j["cells"][0][0] = cellCount; },
       "cells[0][0]: must be at most " + std::to_string(cellCount - 1)},
      {"a cell of two numbers", [](json& j) { j["cells"][0].erase(2); }, "cells[0]: must be an array of 3 numbers"},
      {"a bin given twice", [](json& j) { j["distance_bins"][1][0] = j["distance_bins"][0][0]; },
       "distance_bins[1]: bin " + firstBin + " given twice"},
      {"a far max_distance", [](json& j) { j["max_distance"] = 1e300; }, "max_distance: 1e+300 m lies outside"},
      {"a negative max_distance", [](json& j) { j["max_distance"] = -1; },
       "max_distance: must be null or a distance (not negative)"},
      {"no max_distance", [](json& j) { j["max_distance"] = nullptr; }, "max_distance: null with fragments placed"},
      {"another format", [](json& j) { j["fragtraj_field_partial"] = 1; }, "a partial of another format"},
      {"another flight", [](json& j) { j["flight"] = "calculator"; },
       "flight: \"calculator\" is not its description's flight (accurate)"},
      {"no flight", [](json& j) { j.erase("flight"); }, "flight: missing"},
      {"a drag table its description has not", [](json& j) { j["drag_digest"] = "0123456789abcdef"; },
       "drag_digest: not its description's drag table's"},
      {"a tolerance its description has not", [](json& j) { j["rtol"] = 1e-6; },
       "rtol: not its description's tolerance"},
      {"a version not a text", [](json& j) { j["program_version"] = 1; }, "program_version: must be a string"},
      {"a negative shard", [](json& j) { j["shard"] = -2; }, "shard: must not be negative"},
      {"its fragments moved", [](json& j) { j["first"] = j["first"].get<int>() + 1; },
       "its fragments are not those of its shard"},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no change carries over to the next.
    json tampered = sound;
    c.tamper(tampered);
    try {
      mergePartials({parts[0], {parts[1].name, tampered.dump()}});
      ADD_FAILURE() << c.rule << ": merged";
    } catch (const FieldMergeError& error) {
      const std::string expected = parts[1].name + ": " + c.error;
      // Only the beginning is compared, since some cases give just the start of the message. A
      // message shorter than expected is taken whole by substr and fails the comparison without
      // throwing.
      EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << c.rule;
    }
  }
  const MergedField merged = mergePartials(parts);
  // The field is also flown unsplit, so the sound parts must not only merge but give the same
  // summary.
  const Outputs whole = fly(description, 2);
  EXPECT_EQ(summaryJson(merged.description, merged.tally, merged.programVersion), whole.summary);
}

// Two criteria flown at once give each the figures a run of it alone gives,
// byte for byte; split into shards they merge to the unsplit bytes, and the
// shards of another criterion do not merge with them.
TEST(FieldCriteria, TwoInOneRunAreTwoRunsOfOneEach) {
  json listed = json::parse(windyField);
  // The comma in the second name forces quotes in rings.csv, which the row splitting below has to
  // deal with. The first criterion gives no energy or area and is compared with a run that names
  // no hazard at all.
  listed["hazards"] = json::parse(R"([{"name": "people"}, {"name": "cars, light", "energy": 300, "area": 10}])");
  json people = json::parse(windyField);
  json cars = people;
  cars["hazard"] = json::parse(R"({"energy": 300, "area": 10})");
  const FieldDescription both = parseFieldDescription(listed);
  const Outputs together = fly(both, 3);
  // Kept in the order of the hazards list, so the index k below picks the same criterion on both
  // sides.
  const Outputs alone[] = {fly(parseFieldDescription(people), 3), fly(parseFieldDescription(cars), 3)};
  const json summary = json::parse(together.summary);
  ASSERT_EQ(summary["hazards"].size(), 2u);
  // With a list of criteria, the figures that depend on one move from the top level into its entry
  // under hazards.
  EXPECT_FALSE(summary.contains("hfd"));
  EXPECT_FALSE(summary["counts"].contains("hazardous"));

  // rings.csv: a criterion's rows, its name cut off, are the single run's rows.
  std::vector<std::string> rows[2];
  std::istringstream lines(together.rings);
  std::string line;
  std::getline(lines, line);
  // A list of criteria puts one column in front, and the rest of the header stays that of a single
  // run.
  EXPECT_EQ(line, "hazard," + alone[0].rings.substr(0, alone[0].rings.find('\n')));
  while (std::getline(lines, line)) {
    const bool isCars = line.starts_with("\"cars, light\",");
    ASSERT_TRUE(isCars || line.starts_with("people,")) << line;
    // isCars serves as the index, 0 or 1. A row starting with people, is cut behind its first
    // comma, at 7. The cars name holds a comma itself, so its row is cut behind the closing quote
    // and comma, which start at 12: the rest begins at 14.
    rows[isCars].push_back(line.substr(line.find(isCars ? "\"," : ",") + (isCars ? 2 : 1)));
  }
  for (int k = 0; k < 2; ++k) {
    const json one = json::parse(alone[k].summary);
    const json& criterion = summary["hazards"][k];
    EXPECT_EQ(criterion["name"], k == 0 ? "people" : "cars, light");
    for (const char* member : {"hazard", "hfd", "hfd_whole_rings"}) EXPECT_EQ(criterion[member], one[member]) << k;
    // The two hazard counts are compared with the criterion's entry and then taken out of this
    // copy. What remains does not depend on the criterion and must equal the shared counts.
    json counts = one["counts"];
    for (const char* count : {"hazardous", "hazardous_beyond_rings"}) {
      EXPECT_EQ(criterion["counts"][count], counts[count]) << k;
      counts.erase(count);
    }
    EXPECT_EQ(summary["counts"], counts);
    for (const char* member : {"max_distance", "distance_percentiles"}) EXPECT_EQ(summary[member], one[member]);
    // A warning of the single run may appear unchanged, if it concerns the whole field, or with
    // the criterion's name in front. Either form will do, but none may be lost.
    for (const json& warning : one["warnings"]) {
      const std::string prefixed = criterion["name"].get<std::string>() + ": " + warning.get<std::string>();
      const auto& all = summary["warnings"];
      EXPECT_TRUE(std::find(all.begin(), all.end(), warning) != all.end() ||
                  std::find(all.begin(), all.end(), prefixed) != all.end())
          << warning;
    }
    // getline removed the line ends, so they are put back before comparing with the single run's
    // text behind its header.
    std::string joined;
    for (const std::string& row : rows[k]) joined += row + "\n";
    EXPECT_EQ(joined, alone[k].rings.substr(alone[k].rings.find('\n') + 1)) << k;
  }
  // If both criteria gave the same figures, a run that mixed them up would pass everything above.
  EXPECT_NE(json::parse(alone[0].summary)["hfd"], json::parse(alone[1].summary)["hfd"]) << "a weak test";

  std::vector<PartialText> parts = shardsOf(both, 3);
  // From here on parts[0] is shard 3 and parts[2] is shard 1, while parts[1] remains shard 2.
  std::swap(parts[0], parts[2]);
  const MergedField merged = mergePartials(parts);
  EXPECT_EQ(summaryJson(merged.description, merged.tally, merged.programVersion), together.summary);
  EXPECT_EQ(ringsCsv(merged.description, merged.tally), together.rings);
  const std::vector<PartialText> carsParts = shardsOf(parseFieldDescription(cars), 3);
  try {
    // This set also holds shard 2 twice and lacks shard 1, yet the differing criteria must be what
    // is reported. The reference named is shard 3, as the first one given.
    mergePartials({parts[0], carsParts[1], parts[1]});
    ADD_FAILURE() << "merged shards of other criteria";
  } catch (const FieldMergeError& error) {
    EXPECT_EQ(std::string(error.what()), "part-2-of-3.json: flown with other hazard criteria than part-3-of-3.json");
  }
  json tampered = json::parse(parts[1].text);
  // Breaks the rule in the second criterion only, so the message must tell which entry of the list
  // is wrong.
  tampered["hazards"][1]["hazardous"] = tampered["counts"]["landed"].get<int>() + 1;
  try {
    mergePartials({parts[0], {parts[1].name, tampered.dump()}, parts[2]});
    ADD_FAILURE() << "merged a tampered criterion";
  } catch (const FieldMergeError& error) {
    EXPECT_EQ(std::string(error.what()), parts[1].name + ": its counts break the rule hazardous <= landed (hazards[1])");
  }
}

// The worked shell field by the calculator: among its first 3400 fragments,
// those whose run at step 1 fails the check's rules, or lands or ends its
// speed away from its own flight, are flown again at half the step; every
// placed fragment's run keeps the rules, so none lands above its energy
// bound, and each rerun of its entries (the step it was flown at) gives it
// back bit for bit.
TEST(FieldRun, ByTheCalculatorFragmentsArePlacedByRangeAndEnergyAndFlownAgainAtHalfTheStepTillThen) {
  // The step entry of 1 is the starting point of the halving. The low and downward elevations
  // supply the fragments that come down within 10 m, which the counts at the end require.
  const FieldDescription description = descriptionFrom(R"({
    "flight": "calculator",
    "entries": {"launch_y": "1", "air_temperature": "15", "pressure": "760", "humidity": ".5",
                "density": "7800", "step": "1"},
    "mass": {"mott": {"mu": 0.002, "from": 0.001}},
    "speed": {"normal": {"mean": 1100, "sd": 100}},
    "elevation": {"zones": [[-10, 0, 10], [0, 10, 30], [10, 20, 25], [20, 40, 25], [40, 80, 10]]},
    "azimuth": {"uniform": {"from": 0, "to": 360}},
    "form_coefficient": {"normal": {"mean": 1.2, "sd": 0.1}},
    "wind": {"speed": 3, "direction": 270},
    "fragments_real": 6000, "fragments_flown": 100000, "seed": 1,
    "rings": {"width": 10, "to": 2000}, "sectors": 8})");
  const std::size_t stepEntry = *entryIndex("step");
  // Placed by range and energy: each within 1 % of its own launch state
  // flown accurately, whatever its time of flight; those thrown down come
  // down within 10 m and are placed at no step.
  const auto within = [](double stated, double own, double rounding) {
    return std::abs(stated - own) <= 0.01 * std::abs(own) + rounding;
  };
  // Works out placement independently of flyFragment: the run must pass checkRun, and its range
  // and final speed must agree with the accurate flight of the same entries. Time of flight is
  // left out on purpose, and lateButPlaced below counts the runs where it disagrees.
  const auto placedAt = [&](const EntryValues& entries, const RunOutcome& run) {
    const flight::AccurateResults own = flight::flyCalculatorLaunch(entries).values;
    // The cast makes the square and the root work in double. For p = 0.75 the factor is √1.5625 =
    // 1.25.
    const double speed = run.final.u * std::sqrt(static_cast<double>(run.final.p) * run.final.p + 1);
    return checkRun(entries, run).status == CheckStatus::ok && within(run.values.range, own.range, 0.005) &&
           within(speed, own.terminalSpeed, 0);
  };
  // flyFragment takes a fragment's index, so the first 3400 can be flown without the other 96600.
  const std::uint64_t count = 3400;
  std::vector<FlownFragment> flown(count);
  // Each task writes only the element of its own index, and the vector has its full size
  // beforehand, so no lock is needed.
  tbb::parallel_for(std::uint64_t{0}, count, [&](std::uint64_t i) { flown[i] = flyFragment(description, i); });
  std::uint64_t refined = 0, cameDownShort = 0, lateButPlaced = 0;
  for (const FlownFragment& f : flown) {
    const Impact& impact = f.impact;
    // The drawn entries carry the step the fragment was last flown at, so this repeats its final
    // run and not its first.
    const RunOutcome rerun = runCase(f.draw.entries);
    // Comparing bits instead of values also tells 0 from −0 and lets equal NaNs match. The cast to
    // double is there because the impact holds its speed in that type.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(static_cast<double>(rerun.values.terminalSpeed)),
              std::bit_cast<std::uint64_t>(impact.terminalSpeed)) << f.draw.index;
    const float step = f.draw.entries[stepEntry];
    // Each refinement halves the first step of 1, so refined = 3 means a step of 0.125. Powers of
    // two are exact in float, which allows the plain comparison.
    EXPECT_EQ(step, std::ldexp(1.0f, -static_cast<int>(impact.refined))) << f.draw.index;
    if (impact.cameDownShort) {
      ++cameDownShort;
      // Such a fragment is given up only when halving once more would go below the least step
      // compared; one given up earlier fails here.
      EXPECT_LT(step / 2, leastComparedStep) << f.draw.index;
      EXPECT_FALSE(impact.placed) << f.draw.index;
      continue;
    }
    if (impact.refined > 0) {
      ++refined;
      // At the first step it was not placed: that is why it was flown again.
      EntryValues first = f.draw.entries;
      // Puts back the description's first step and keeps all the other drawn entries, so the two
      // runs differ in the step alone.
      first[stepEntry] = 1;
      EXPECT_FALSE(placedAt(first, runCase(first))) << f.draw.index;
    }
    // A fragment may be left unplaced without having come down short, so the flag is compared in
    // both directions before the unplaced ones are skipped.
    EXPECT_EQ(impact.placed, placedAt(f.draw.entries, rerun)) << f.draw.index;
    if (!impact.placed) continue;
    const flight::AccurateResults own = flight::flyCalculatorLaunch(f.draw.entries).values;
    if (!within(rerun.values.timeOfFlight, own.timeOfFlight, 0.005)) ++lateButPlaced;
    // The bound is computed from the rerun, and the 1 added is slack in the unit of speed.
    EXPECT_LE(impact.terminalSpeed, energyBound(f.draw.entries, rerun) + 1) << f.draw.index;
    EXPECT_GT(impact.range, 0) << f.draw.index;
  }
  // These lower limits make sure that the branches in the loop were taken; with no refined or
  // short fragments their checks would pass without testing anything.
  EXPECT_GT(refined, 3u);
  EXPECT_GT(cameDownShort, 100u);
  EXPECT_GT(lateButPlaced, 0u) << "a weak test: no placed run is late";
  // Adds the impacts one after another to a new tally, to hold its counters against those counted
  // by hand above.
  FieldTally tally(description);
  for (const FlownFragment& f : flown) tally.add(description, f.impact);
  // The loop leaves short fragments before it counts refined, but the tally counts them as refined
  // too, hence the sum.
  EXPECT_EQ(tally.counts.refined, refined + cameDownShort);
  // Not an equality, because unresolved may also take in fragments that were left unplaced for
  // other reasons.
  EXPECT_GE(tally.counts.unresolved, cameDownShort);
  EXPECT_EQ(tally.counts.cameDownShort, cameDownShort);
}

// Reads the impacts file's entry texts back as the batch command would, and
// flies each row again by its flight.
TEST(Impacts, EveryRowRerunsToTheSameResultsBitForBit) {
  for (const Flight flight : bothFlights) {
    SCOPED_TRACE(flightName(flight));
    const FieldDescription description = descriptionFrom(windyField, flight);
    const std::string impacts = fly(description, 4).impacts;
    std::istringstream rows(impacts);
    std::string line;
    std::getline(rows, line);  // header
    std::size_t checked = 0;
    while (std::getline(rows, line)) {
      std::vector<std::string> cells;
      std::stringstream split(line);
      // Splits at each comma and knows nothing of quotes, so it relies on no cell in these rows
      // holding a comma.
      for (std::string cell; std::getline(split, cell, ',');) cells.push_back(cell);
      EntryValues entries{};
      for (std::size_t e = 0; e < entryCount; ++e) {
        // Column 0 holds the fragment's index, so entry e is in column 1 + e. A text that is
        // refused stops the test, as there is no sound value to fly.
        const EntryCheck check = checkEntry(cells[1 + e]);
        ASSERT_TRUE(check.accepted) << cells[1 + e];
        entries[e] = check.value;
      }
      // Draws the fragment again from its index alone. The next loop then shows that the entry
      // texts lost nothing: each must read back to the same 32 bits as the drawn value.
      const FlownFragment again = flyFragment(description, std::stoull(cells[0]));
      for (std::size_t e = 0; e < entryCount; ++e)
        ASSERT_EQ(std::bit_cast<std::uint32_t>(entries[e]), std::bit_cast<std::uint32_t>(again.draw.entries[e]))
            << "fragment " << cells[0] << " entry " << entryNames[e] << ": " << cells[1 + e];
      ASSERT_EQ(cells[1 + entryCount], flightName(flight));
      // The index, the entries and four further columns come first. Range, deflection, terminal
      // speed and impact speed follow in that order, and a new column ahead of them would shift
      // this offset.
      const std::size_t results = 1 + entryCount + 4;  // after the flight, azimuth, outcome and faulted
      if (flight == Flight::calculator) {
        const RunOutcome rerun = runCase(entries);
        // The results are compared as texts, each number written again as shortestText writes it,
        // so the form used in the file is held along with the value.
        EXPECT_EQ(shortestText(rerun.values.range), cells[results]);
        EXPECT_EQ(shortestText(rerun.values.deflection), cells[results + 1]);
        EXPECT_EQ(shortestText(rerun.values.terminalSpeed), cells[results + 2]);
      } else {
        // The accurate flight is repeated from the values read from the file, not from the
        // fragment drawn again, so the row alone has to be enough.
        const flight::AccurateResults rerun = flight::flyAccurate(entries).values;
        EXPECT_EQ(shortestText(rerun.range), cells[results]);
        EXPECT_EQ(shortestText(rerun.deflection), cells[results + 1]);
        EXPECT_EQ(shortestText(rerun.terminalSpeed), cells[results + 2]);
        EXPECT_EQ(shortestText(rerun.impactSpeed), cells[results + 3]);
      }
      ++checked;
    }
    // Without this, a file with a header and no rows would pass. It also holds the file to one row
    // for each fragment flown.
    EXPECT_EQ(checked, description.fragmentsFlown);
  }
}

}  // namespace
}  // namespace fragtraj::field
