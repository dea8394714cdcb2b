// Field descriptions: what a good one gives, and the one line a bad one gets.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <string_view>

#include "base/entry_check.h"
#include "field/description_warnings.h"
#include "field/field_description.h"

namespace fragtraj::field {
namespace {

using nlohmann::json;

// A valid description to break one key at a time.
json goodDescription() {
  // Several tests lean on these numbers: 3000 real over 100 flown is a weight of 30, 3000 m over 5
  // m is 600 rings, and the messages about a site quote the 3000 m. Keys left out here, such as
  // "rtol", "hazard", "site" and "flight", show their defaults until a test adds them.
  return json::parse(R"({
    "entries": {"pressure": "750", "step": "2"},
    "mass": {"mott": {"mu": 0.002}},
    "speed": {"normal": {"mean": 1500, "sd": 50}},
    "elevation": {"isotropic": {"from": 0, "to": 90}},
    "azimuth": {"uniform": {"from": 0, "to": 360}},
    "wind": {"speed": 3, "direction": 270},
    "fragments_real": 3000, "fragments_flown": 100, "seed": 1,
    "rings": {"width": 5, "to": 3000}, "sectors": 8})");
}

// Takes a whole description, so the caller makes the change. It returns the refusal's message or
// "(accepted)", and lets any other type of exception through to fail the test.
std::string errorOf(const json& description) {
  try {
    parseFieldDescription(description);
  } catch (const FieldDescriptionError& error) {
    return error.what();
  }
  return "(accepted)";
}

// Entries arrive as typed text and must become the same floats the form's checker makes of them.
// Those not given must have the form's own defaults.
TEST(FieldDescription, GoodDescriptionTakesEntriesThroughTheFormsCheckerAndDefaultsTheRest) {
  const FieldDescription description = parseFieldDescription(goodDescription());
  // Looks an entry up by name, so the test does not depend on the order in which the entries are
  // stored.
  const auto entry = [&](std::string_view name) { return description.entries[*entryIndex(name)]; };
  // Comparing bit patterns is stricter than comparing floats, for which +0 and −0 are equal.
  EXPECT_EQ(std::bit_cast<std::uint32_t>(entry("pressure")), std::bit_cast<std::uint32_t>(750.0f));
  EXPECT_EQ(entry("step"), 2.0f);
  // Humidity is not in the description. Its default must be bit for bit what the checker gives for
  // the typed text ".5".
  EXPECT_EQ(std::bit_cast<std::uint32_t>(entry("humidity")),
            std::bit_cast<std::uint32_t>(checkEntry(".5").value));
  EXPECT_EQ(entry("density"), 7800.0f);
  EXPECT_EQ(description.rings.count, 600u);
  EXPECT_EQ(description.sectors, 8u);
  EXPECT_EQ(description.weight(), 30.0);
  // std::get throws if the variant holds another kind, so this line checks both that the default
  // is a fixed value and that the value is 1.
  EXPECT_EQ(std::get<Fixed>(description.formCoefficient).value, 1.0);
  EXPECT_EQ(description.hash.size(), 16u);
  EXPECT_EQ(description.flight, Flight::accurate);
  json calculator = goodDescription();
  calculator["flight"] = "calculator";
  EXPECT_EQ(parseFieldDescription(calculator).flight, Flight::calculator);
}

// The tolerance belongs to the accurate flight only. Given together with the calculator's flight
// it is refused, not ignored, so nobody can believe it had an effect.
TEST(FieldDescription, TheAccurateFlightsToleranceDefaultsAsTheCommandsAndTheCalculatorTakesNone) {
  EXPECT_EQ(parseFieldDescription(goodDescription()).rtol, 1e-8);
  json given = goodDescription();
  given["rtol"] = 1e-14;  // the least --rtol takes
  EXPECT_EQ(parseFieldDescription(given).rtol, 1e-14);
  // The tolerance still in the description was accepted a line earlier, so the refusal can only
  // come from the pairing.
  given["flight"] = "calculator";
  EXPECT_EQ(errorOf(given), "rtol: the accurate flight's tolerance: the calculator's flight takes none "
                            "(\"flight\": \"calculator\")");
}

TEST(FieldDescription, HashIgnoresLayoutAndKeyOrderButNotValues) {
  const std::string a = parseFieldDescription(goodDescription()).hash;
  // Dumping with an indent of 4 and parsing again changes only the text. A json object keeps its
  // keys sorted, so the order in which a text gives them is gone once it is parsed.
  json reordered = json::parse(goodDescription().dump(4));  // same content, other text
  EXPECT_EQ(parseFieldDescription(reordered).hash, a);
  reordered["seed"] = 2;
  EXPECT_NE(parseFieldDescription(reordered).hash, a);
}

// The number of rings is the quotient rounded up, but a quotient above a whole number only by
// rounding error must not add a ring. Plain rounding up would make 31 rings of 30.000000000000004,
// the last with no width to speak of.
TEST(FieldDescription, RingsNeedNoSliverForAQuotientJustAboveWhole) {
  json d = goodDescription();
  d["rings"] = {{"width", 0.1}, {"to", 3}};  // 3 / 0.1 = 30.000000000000004
  EXPECT_EQ(parseFieldDescription(d).rings.count, 30u);
  // 20 / 7 = 2.86 is a real remainder and does need its ring: the third runs from 14 to 20 m.
  d["rings"] = {{"width", 7}, {"to", 20}};  // the last ring is 6 m wide
  EXPECT_EQ(parseFieldDescription(d).rings.count, 3u);
}

// JSON text with an exponent or a fraction is parsed as a floating-point number, so whether it is
// whole has to be judged by its value and not by its JSON type.
TEST(FieldDescription, AWholeNumberMayBeWrittenWithAnExponentOrAFraction) {
  json d = goodDescription();
  d["fragments_flown"] = json::parse("1e2");
  d["sectors"] = json::parse("4.0");
  // 1.8e19 is above the largest signed 64-bit number, about 9.2e18, but below the unsigned limit,
  // and a double holds it exactly.
  d["seed"] = json::parse("1.8e19");
  const FieldDescription description = parseFieldDescription(d);
  EXPECT_EQ(description.fragmentsFlown, 100u);
  EXPECT_EQ(description.sectors, 4u);
  EXPECT_EQ(description.seed, 18'000'000'000'000'000'000u);
  // The limit has to be checked before the conversion, because converting a double too large for
  // the integer type is undefined in C++.
  d["seed"] = json::parse("1.9e19");
  EXPECT_EQ(errorOf(d), "seed: must be at most 18446744073709551615");
  // So near to zero that a comparison with some tolerance would take it for 0. It is not whole and
  // must be refused.
  d["seed"] = json::parse("1e-300");
  EXPECT_EQ(errorOf(d), "seed: must be a whole number");
}

// Each case changes one key of the good description and expects the whole message, which starts
// with the path to the fault. Inside a list the path carries the index, as in mass.table[1][2].
TEST(FieldDescription, EveryBadDescriptionNamesItsKeyPath) {
  struct Case {
    // The path as "/mass/mott/mu". It may name a key the good description does not have, which is
    // then added.
    const char* pointer;  // JSON pointer to change
    const char* value;    // JSON text to put there; "" removes the key
    const char* error;
  };
  const Case cases[] = {
      {"/colour", "1", "colour: unknown key"},
      {"/mass/mott/nu", "1", "mass.mott.nu: unknown key"},
      {"/entries/massive", "\"1\"", "entries.massive: unknown entry"},
      {"/entries/mass", "\"1\"", "entries.mass: set for each fragment by \"mass\""},
      {"/entries/cross_wind", "\"1\"", "entries.cross_wind: set for each fragment from \"wind\""},
      {"/entries/pressure", "760", "entries.pressure: must be a string (the text as typed, e.g. \"760\")"},
      {"/entries/pressure", "\"10g\"", "entries.pressure: \"10g\" is not a number"},
      {"/entries/pressure", "\"1,5\"", "entries.pressure: \"1,5\" is not a number"},
      {"/entries/pressure", "\"\\u0007+3\"", "entries.pressure: \"\\x07+3\" is not a number"},
      {"/fragments_flown", "-5", "fragments_flown: must not be negative"},
      {"/fragments_flown", "0", "fragments_flown: must be at least 1"},
      {"/fragments_flown", "2.5", "fragments_flown: must be a whole number"},
      {"/fragments_flown", "\"100\"", "fragments_flown: must be a whole number"},
      {"/fragments_real", "0", "fragments_real: must be positive"},
      {"/rtol", "1e-15", "rtol: must be a tolerance from 1e-14 up to below 0.01"},
      {"/rtol", "0.01", "rtol: must be a tolerance from 1e-14 up to below 0.01"},
      {"/rtol", "\"1e-8\"", "rtol: must be a number"},
      {"/seed", "", "seed: missing"},
      {"/mass/mott", "{}", "mass.mott.mu: missing"},
      {"/mass/mott/mu", "\"0.002\"", "mass.mott.mu: must be a number"},
      {"/mass/mott/mu", "-1", "mass.mott.mu: must be positive"},
      {"/mass", "{\"lognormal\": {\"median\": 0.01}}", "mass.lognormal.sigma: missing"},
      {"/mass", "{\"gauss\": {}}", "mass.gauss: unknown kind (one of fixed, mott, lognormal, table)"},
      {"/mass", "{}", "mass: must be an object with one key: fixed, mott, lognormal, table"},
      {"/mass", "{\"fixed\": 1, \"mott\": {\"mu\": 1}}",
       "mass: must be an object with one key: fixed, mott, lognormal, table"},
      {"/mass", "{\"table\": [[0, 0.01, 5], [0.01, 0.02, -1]]}", "mass.table[1][2]: must not be negative"},
      {"/mass", "{\"table\": [[0, 0.01]]}", "mass.table[0]: must be [from, to, count]"},
      {"/mass", "{\"table\": [[0.01, 0.01, 5]]}", "mass.table[0]: empty bin (to must exceed from)"},
      {"/mass", "{\"table\": [[0, 0.01, 0]]}", "mass.table: every count is 0"},
      {"/speed", "{\"normal\": {\"mean\": 1500, \"sd\": -1}}", "speed.normal.sd: must not be negative"},
      {"/speed", "{\"normal\": {\"mean\": 1500}}", "speed.normal.sd: missing"},
      {"/speed", "{\"normal\": {\"mean\": 0, \"sd\": 100}}", "speed.normal.mean: must be positive"},
      {"/form_coefficient", "{\"normal\": {\"mean\": -1, \"sd\": 1}}",
       "form_coefficient.normal.mean: must be positive"},
      {"/elevation/isotropic/to", "91", "elevation.isotropic.to: must be at most 90"},
      {"/elevation/isotropic/to", "0", "elevation.isotropic: empty band (to must exceed from)"},
      {"/elevation", "{\"zones\": [[0, 10, 3], [10, 20, 1.5]]}", "elevation.zones[1][2]: must be a whole number"},
      {"/azimuth/uniform/to", "0", "azimuth.uniform: empty sector (to must exceed from)"},
      {"/azimuth/uniform", "{\"from\": 0, \"to\": 400}", "azimuth.uniform: a sector spans at most 360 degrees"},
      {"/wind", "{\"speed\": 3}", "wind.direction: missing"},
      {"/wind/speed", "-3", "wind.speed: must not be negative"},
      {"/rings/width", "0", "rings.width: must be positive"},
      {"/rings/width", "1e-200", "rings.width: must be from 0.001 to 1e+07 m"},
      {"/rings/to", "1e306", "rings.to: must be from 0.001 to 1e+07 m"},
      {"/rings", "[5, 3000]", "rings: must be an object"},
      {"/sectors", "0", "sectors: must be at least 1"},
      // Rings to 3000 m: at most 10⁷ bins of the distance histogram within them.
      {"/range_bin", "3e-16", "range_bin: must be at least 0.001 m (1 mm, and no more than 10000000 bins out to "
                              "rings.to)"},

      {"/title", "3", "title: must be a string"},
      {"/note", "[\"a\"]", "note: must be a string"},
      {"/flight", "\"exact\"", "flight: must be \"accurate\" or \"calculator\""},
      {"/flight", "\"Accurate\"", "flight: must be \"accurate\" or \"calculator\""},
      {"/flight", "1", "flight: must be \"accurate\" or \"calculator\""},
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so no case sees the change made by the one before.
    json d = goodDescription();
    const json::json_pointer at(c.pointer);
    if (*c.value == '\0') {
      // A key is removed through the object that holds it. For "/seed" the parent pointer is empty
      // and stands for the whole description.
      d[at.parent_pointer()].erase(at.back());
    } else {
      // Indexing with a pointer creates the last key if it is not there, which is how "/colour"
      // and "/rtol" get in. The value is JSON text, so "\"100\"" puts in a string and "100" would
      // put in a number.
      d[at] = json::parse(c.value);
    }
    EXPECT_EQ(errorOf(d), c.error) << c.pointer << " = " << c.value;
  }
  // A description that is no object has no key to name, so the message comes without a path.
  EXPECT_EQ(errorOf(json::array()), "must be an object");
}

// One criterion under "hazard" has no name, while those in a "hazards" list must each have one.
// Either way an energy or area not given falls back to 79 and 55.7.
TEST(FieldDescription, HazardCriteriaDefaultAsTodayAndAreRefusedOneFaultAtATime) {
  json d = goodDescription();
  const FieldDescription plain = parseFieldDescription(d);
  ASSERT_EQ(plain.hazards, (std::vector<HazardCriterion>{{"", 79, 55.7}}));
  // The flag tells a list from a single criterion, which the vector alone does not do when it
  // holds one element.
  EXPECT_FALSE(plain.hazardsListed);
  d["hazard"] = json::parse(R"({"energy": 100})");
  EXPECT_EQ(parseFieldDescription(d).hazards, (std::vector<HazardCriterion>{{"", 100, 55.7}}));
  // The single criterion has to go first, since the two keys together are refused, as the end of
  // this test shows.
  d.erase("hazard");
  d["hazards"] = json::parse(R"([{"name": "people", "area": 20}, {"name": "cars", "energy": 500, "area": 10}])");
  const FieldDescription listed = parseFieldDescription(d);
  EXPECT_TRUE(listed.hazardsListed);
  // The defaults apply to each criterion by itself: "people" takes the default energy and "cars"
  // gives both values.
  EXPECT_EQ(listed.hazards, (std::vector<HazardCriterion>{{"people", 79, 20}, {"cars", 500, 10}}));

  // The innermost braces are a key and its value, the next pair makes the object and the outer
  // pair the list's elements, so this is a list of one object.
  const json oneByName = json::array({{{"name", "a"}}});
  json seventeen = json::array();
  // The names run from "0" to "16": one more than the limit, and all different, so the check for
  // repeated names cannot be what refuses them.
  for (int i = 0; i < 17; ++i) seventeen.push_back({{"name", std::to_string(i)}});
  const struct {
    const char* key;
    // A json value and not text as in the table above, because a case such as the lone byte 0xFF
    // is no valid UTF-8 and would not get through the JSON parser.
    json value;
    const char* error;
  } cases[] = {
      {"hazard", json::parse(R"({"energy": 0})"), "hazard.energy: must be positive"},
      {"hazard", json::parse(R"({"area": -5})"), "hazard.area: must be positive"},
      {"hazard", json::parse(R"({"energy": "79"})"), "hazard.energy: must be a number"},
      {"hazard", json::parse(R"({"name": "x"})"), "hazard.name: unknown key"},
      {"hazard", json::array({79, 55.7}), "hazard: must be an object"},
      {"hazards", json::array(), "hazards: names no criterion"},
      {"hazards", json::object(), "hazards: must be a list of {\"name\": ..., \"energy\": ..., \"area\": ...}"},
      {"hazards", json::parse(R"([{"energy": 79}])"), "hazards[0].name: missing"},
      {"hazards", json::parse(R"([{"name": ""}])"), "hazards[0].name: must not be empty"},
      {"hazards", json::parse(R"([{"name": 7}])"), "hazards[0].name: must be a string"},
      {"hazards", json::parse(R"([{"name": "a"}, {"name": "b", "area": 0}])"), "hazards[1].area: must be positive"},
      {"hazards", json::parse(R"([{"name": "a b"}, {"name": "b"}, {"name": "a b", "energy": 9}])"),
       "hazards[2].name: \"a b\" is hazards[0].name again (names of criteria must differ in more than case or "
       "Unicode composition)"},
      // Case folding (ß folds to ss) and NFC (é composed or not) make one name.
      {"hazards", json::parse(R"([{"name": "Straße"}, {"name": "STRASSE"}])"),
       "hazards[1].name: \"STRASSE\" is hazards[0].name again (names of criteria must differ in more than case "
       "or Unicode composition)"},
      {"hazards", json::parse(R"([{"name": "caf\u00e9"}, {"name": "CAFE\u0301"}])"),
       "hazards[1].name: \"CAFE\\xCC\\x81\" is hazards[0].name again (names of criteria must differ in more "
       "than case or Unicode composition)"},
      {"hazards", json::parse(R"([{"name": "a\u001b"}])"),
       "hazards[0].name: holds a character that is not printable (U+001B)"},
      {"hazards", json::parse(R"([{"name": "left\u202eright"}])"),
       "hazards[0].name: holds a character that is not printable (U+202E)"},
      {"hazards", json::parse(R"([{"name": "people;cars"}])"),
       "hazards[0].name: must not hold \";\" (it parts the names in a list)"},
      {"hazards", json::array({{{"name", std::string(257, 'x')}}}), "hazards[0].name: longer than 256 characters"},
      {"hazards", json::array({{{"name", "\xff"}}}), "hazards[0].name: is no valid UTF-8"},
      {"hazard", json::parse(R"({"area": 5e-324})"), "hazard.area: must be from 1e-04 to 1e+10 m²"},
      {"hazard", json::parse(R"({"area": 1e300})"), "hazard.area: must be from 1e-04 to 1e+10 m²"},
      {"hazard", json::parse(R"({"energy": 1e308})"), "hazard.energy: must be from 0.001 to 1e+09 J"},
      {"hazard", json::parse(R"({"energy_ftlbf": 1e-9})"),
       "hazard.energy_ftlbf: must be from 0.0007375621492772654 to 737562149.2772654 ft·lbf"},
      {"hazards", seventeen, "hazards: more than 16 criteria"},
  };
  for (const auto& c : cases) {
    json bad = goodDescription();
    bad[c.key] = c.value;
    EXPECT_EQ(errorOf(bad), c.error) << c.key << " = " << c.value;
  }
  json wide = goodDescription();  // 600 rings × 3600 sectors: 2160000 cells
  // Four criteria make 8640000 cells, within the limit of 10000000. The fifth brings them to
  // 10800000.
  wide["sectors"] = 3600;
  wide["hazards"] = json::parse(R"([{"name": "a"}, {"name": "b"}, {"name": "c"}, {"name": "d"}])");
  EXPECT_EQ(errorOf(wide), "(accepted)");
  wide["hazards"].push_back({{"name", "e"}});
  EXPECT_EQ(errorOf(wide), "hazards: rings × sectors × criteria exceeds 10000000 cells");
  // The longest name is counted in characters, not bytes; the bounds themselves are taken.
  json edges = goodDescription();
  std::string longest;
  // This character takes two bytes in UTF-8, so the name has 256 characters in 512 bytes and would
  // fail a limit counted in bytes.
  for (int i = 0; i < 256; ++i) longest += "\u00e9";
  // Between them the two criteria sit on both ends of both ranges, 0.001 and 1e9 J, 1e-4 and 1e10
  // m², so the ranges include their ends.
  edges["hazards"] = json::array({{{"name", longest}, {"energy", 1e-3}, {"area", 1e10}},
                                  {{"name", "b"}, {"energy", 1e9}, {"area", 1e-4}}});
  EXPECT_EQ(errorOf(edges), "(accepted)");
  // 1e6 m shared among 10000000 bins is 0.1 m each, so here the number of bins sets the least
  // width. For rings to 3000 m the same sum gives 0.3 mm and the floor of 1 mm rules instead.
  json farRings = goodDescription();  // out to 1000 km: bins of 10 cm at the least
  farRings["rings"] = json::parse(R"({"width": 1000, "to": 1e6})");
  farRings["range_bin"] = 0.1;
  EXPECT_EQ(errorOf(farRings), "(accepted)");
  farRings["range_bin"] = 0.05;
  EXPECT_EQ(errorOf(farRings),
            "range_bin: must be at least 0.1 m (1 mm, and no more than 10000000 bins out to rings.to)");
  json both = goodDescription();
  // An empty object would be a valid "hazard" by itself. That both keys are there is what is
  // refused, whatever they hold.
  both["hazard"] = json::object();
  both["hazards"] = oneByName;
  EXPECT_EQ(errorOf(both), "hazards: given with \"hazard\": one criterion or a list of them, not both");
}

// Three kinds of check meet here: the ranges of the coordinates, a grid that PROJ knows and that
// covers the site, and rings that stay clear of the poles and the antimeridian. EPSG:4326 exists
// but is geographic, not projected, so it is refused in the same words as an unknown code.
TEST(FieldDescription, ASiteIsOnTheEarthWithANorthAndAGridPROJKnowsForIt) {
  struct Case {
    const char* site;
    const char* error;
  };
  // The last checks depend on distance, not on the angle alone. At latitude 89.98 the pole is
  // 0.02° or 2.2 km away, within the 3000 m of the rings, while at 89.9 it is 11 km away. At
  // latitude −17.8 a hundredth of a degree of longitude is 1.1 km, so −179.99 crosses the
  // antimeridian and 179.9, 10.6 km short of it, does not.
  const Case cases[] = {
      {R"({"latitude": 90.5, "longitude": 0})", "site.latitude: must be from -90 to 90 degrees"},
      {R"({"latitude": -91, "longitude": 0})", "site.latitude: must be from -90 to 90 degrees"},
      {R"({"latitude": 10, "longitude": 180.01})", "site.longitude: must be from -180 to 180 degrees"},
      {R"({"latitude": "52.1", "longitude": 13})", "site.latitude: must be a number"},
      {R"({"latitude": 52.1})", "site.longitude: missing"},
      {R"({"latitude": 52.1, "longitude": 13, "height": 30})", "site.height: unknown key"},
      {R"([52.1, 13])", "site: must be an object"},
      {R"({"latitude": 52.1, "longitude": 13, "north": "magnetic"})", R"(site.north: must be "true" or "grid")"},
      {R"({"latitude": 52.1, "longitude": 13, "north": true})", R"(site.north: must be "true" or "grid")"},
      {R"({"latitude": 52.1, "longitude": 13, "north": "grid"})", "site.grid: missing"},
      {R"({"latitude": 52.1, "longitude": 13, "grid": "EPSG:32633"})",
       R"(site.grid: given with true north: add "north": "grid" if the bearings are grid bearings)"},
      {R"({"latitude": 52.1, "longitude": 13, "north": "grid", "grid": "EPSG:999999"})",
       R"(site.grid: "EPSG:999999" names no projected coordinate reference system PROJ knows (e.g. EPSG:32633))"},
      {R"({"latitude": 52.1, "longitude": 13, "north": "grid", "grid": "EPSG:4326"})",
       R"(site.grid: "EPSG:4326" names no projected coordinate reference system PROJ knows (e.g. EPSG:32633))"},
      {R"({"latitude": 52.1, "longitude": 13, "north": "grid", "grid": "\u001b[2J"})",
       R"(site.grid: "\x1B[2J" names no projected coordinate reference system PROJ knows (e.g. EPSG:32633))"},
      {R"({"latitude": -30, "longitude": 13, "north": "grid", "grid": "EPSG:32633"})",
       R"(site.grid: "EPSG:32633" is for longitudes 12 to 18 and latitudes 0 to 84; the site lies outside)"},
      // The rings reach 3000 m.
      {R"({"latitude": 89.98, "longitude": 13})", "site: the rings (to 3000 m) reach a pole: no map is drawn there"},
      {R"({"latitude": -90, "longitude": 0})", "site: the rings (to 3000 m) reach a pole: no map is drawn there"},
      {R"({"latitude": -17.8, "longitude": -179.99})",
       "site: the rings (to 3000 m) cross the antimeridian: no map is drawn there"},
      {R"({"latitude": 0, "longitude": 180})", "site: the rings (to 3000 m) cross the antimeridian: no map is drawn there"},
      {R"({"latitude": 52.1, "longitude": 13.6})", "(accepted)"},
      {R"({"latitude": -17.8, "longitude": 179.9, "north": "true"})", "(accepted)"},
      {R"({"latitude": 89.9, "longitude": 13})", "(accepted)"},
  };
  for (const Case& c : cases) {
    json d = goodDescription();
    d["site"] = json::parse(c.site);
    EXPECT_EQ(errorOf(d), c.error) << c.site;
  }
}

// A transverse Mercator of one's own, with no area of use, on an ellipsoid of
// the Earth's or of Mars's size, about CENTRAL_MERIDIAN.
std::string transverseMercator(const char* datum, double centralMeridian) {
  // DATUM does two jobs: it is the name written into the definition, and the value "Mars" picks
  // the ellipsoid. The view makes this a comparison of characters, where two plain pointers would
  // be compared by address.
  const bool mars = std::string_view(datum) == "Mars";
  // The definition is WKT text put together from raw literals. It has to begin with a std::string,
  // because two string literals or pointers cannot be joined with +.
  return std::string(R"(PROJCRS["TM",BASEGEOGCRS[")") + datum + R"(",DATUM[")" + datum + R"(",ELLIPSOID[")" +
         datum + "\"," + (mars ? "3396190,169.894447223612" : "6378137,298.257223563") +
         R"(]],PRIMEM["Reference",0],UNIT["degree",0.0174532925199433]],CONVERSION["TM",METHOD["Transverse Mercator",ID["EPSG",9807]],PARAMETER["Latitude of natural origin",0],PARAMETER["Longitude of natural origin",)" +
         std::to_string(centralMeridian) +
         R"(],PARAMETER["Scale factor at natural origin",0.9996],PARAMETER["False easting",500000],PARAMETER["False northing",0]],CS[Cartesian,2],AXIS["easting",east],AXIS["northing",north],UNIT["metre",1]])";
}

// A grid can be well formed and known to PROJ and still not suit the site. Another body is refused
// first of all, and a system that states no area of use is judged by its scale at the site.
TEST(FieldDescription, AGridOfAnotherBodyOrFarFromTheSiteIsRefused) {
  // The site is fixed at 52.1° N, 13.6° E, and the case near it and the one far from it differ
  // only in the central meridian.
  const auto withGrid = [](const std::string& grid) {
    json d = goodDescription();
    d["site"] = {{"latitude", 52.1}, {"longitude", 13.6}, {"north", "grid"}, {"grid", grid}};
    return errorOf(d);
  };
  EXPECT_EQ(withGrid("IAU_2015:49910"), R"(site.grid: "IAU_2015:49910" is a system on Mars, not on the Earth)");
  // Only the reason is looked for, so the test does not depend on how a grid given as a long
  // definition is quoted in the message.
  EXPECT_NE(withGrid(transverseMercator("Mars", 15)).find("is a system on Mars, not on the Earth"),
            std::string::npos);
  // The central meridian is 1.4° from the site, where the scale is still close to true. So having
  // no area of use is no reason for refusal by itself.
  EXPECT_EQ(withGrid(transverseMercator("WGS 84", 15)), "(accepted)");
  // 113.6 degrees from the central meridian: the scale there, k0 / sqrt(1 - (cos φ sin Δλ)²) on the
  // sphere, is some 21 % off.
  const std::string far = withGrid(transverseMercator("WGS 84", -100));
  const std::string said = " states no area of use and is ";
  const std::size_t at = far.find(said);
  // Stops the test if the words are not found, because the number is cut from the message at this
  // position further down.
  ASSERT_NE(at, std::string::npos) << far;
  const double b = std::cos(52.1 * std::numbers::pi / 180) * std::sin(113.6 * std::numbers::pi / 180);
  // b = 0.6143 × 0.9164 = 0.563, so the scale is 0.9996 / 0.8265 = 1.209, or 20.9 % too large.
  const double expected = 100 * (0.9996 / std::sqrt(1 - b * b) - 1);
  // std::stod reads the number at the start of the remaining text and stops at the blank before
  // the per cent sign. The formula is for a sphere and the grid is on an ellipsoid, hence the
  // tolerance of half a percentage point.
  EXPECT_NEAR(std::stod(far.substr(at + said.size())), expected, 0.5);
  EXPECT_TRUE(far.ends_with(" % off true scale at the site: no grid for this place")) << far;
}

TEST(FieldDescription, GridBearingsAreTurnedByTheGridsConvergenceAtTheSite) {
  json d = goodDescription();
  d["site"] = json::parse(R"({"latitude": 50, "longitude": 15})");
  // Without "north" the bearings count from true north and come back unchanged.
  EXPECT_EQ(parseFieldDescription(d).site->trueAzimuth(30), 30);
  // On the zone's central meridian grid north is true north; east of it,
  // in the north, grid north lies east of true north.
  d["site"] = json::parse(R"({"latitude": 50, "longitude": 15, "north": "grid", "grid": "EPSG:32633"})");
  EXPECT_NEAR(parseFieldDescription(d).site->gridNorthDeg, 0, 1e-9);
  d["site"]["longitude"] = 17;
  // Copied out, because the description it comes from is a temporary that is gone at the end of
  // this line.
  const Site site = *parseFieldDescription(d).site;
  // The convergence is close to the longitude from the central meridian times the sine of the
  // latitude: 2° × 0.766 = 1.53°. A bearing of 30° on the grid is then 31.53° from true north.
  EXPECT_NEAR(site.gridNorthDeg, 2 * std::sin(50 * std::numbers::pi / 180), 0.01);
  EXPECT_EQ(site.trueAzimuth(30), 30 + site.gridNorthDeg);
  EXPECT_EQ(site.grid, "EPSG:32633");
}

// readDescription has to work on the text, since a parsed json object holds a key only once and a
// repetition could no longer be seen. The path in each message is the one a faulty value would
// get, list indices included.
TEST(FieldDescription, TextWithAKeyGivenTwiceOrNotJsonIsRefusedWithWhere) {
  std::string deepPath = "note";
  // The outer object is level 1 and the list at "note" is level 2, so 63 further steps inwards
  // reach level 65, the first one too deep. The text opens 40000 lists, but the fault is reported
  // at this one.
  for (int i = 0; i < 63; ++i) deepPath += "[0]";
  struct Case { std::string text; std::string error; };
  // Lines and columns count from 1. In the second line a blank, the seven characters of the key
  // with its quotes and colon, and another blank come before the brace, which puts it in column
  // 10.
  const Case cases[] = {
      {R"({"seed": 1, "seed": 2})", "seed: given twice"},
      {R"({"mass": {"mott": {"mu": 1, "mu": 2}}})", "mass.mott.mu: given twice"},
      {R"({"elevation": {"zones": [[0, 1, 2], {"a": 1, "a": 2}]}})", "elevation.zones[1].a: given twice"},
      {R"({"rings": {"width": 5, "to": 1}, "sectors": 8, "rings": 3})", "rings: given twice"},
      {"{\"seed\": 1,\n \"mass\": }",
       "mass: not JSON (line 2, column 10): unexpected '}'; expected '[', '{', or a literal"},
      {"{\"seed\": 1,\n \"fragments_real\": 1e999}", "fragments_real: a number out of range: 1e999"},
      {"{\"note\": " + std::string(40000, '[') + "}", deepPath + ": nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    try {
      readDescription(c.text);
      ADD_FAILURE() << "accepted: " << c.text;
    } catch (const FieldDescriptionError& error) {
      EXPECT_EQ(std::string(error.what()), c.error) << c.text;
    }
  }
  // The same key in different objects is no repetition, whether they are neighbours under other
  // keys or elements of one list.
  EXPECT_EQ(readDescription(R"({"a": {"k": 1}, "b": {"k": 2}, "c": [{"k": 1}, {"k": 1}]})").size(), 3u);
}

// A unit mistaken in the shared entries, or in a distribution (every draw
// moves alike), is said once for the field; a good description says nothing.
TEST(DescriptionWarnings, NameTheEntriesAndTheDistributionsAMistakenUnitMoves) {
  // KEY is replaced as a whole by VALUE in a good description, and WARNINGS is the full list
  // expected, in order. An extra warning fails the case as much as an absent one.
  struct Case {
    const char* what;
    const char* key;
    json value;
    std::vector<std::string> warnings;
  };
  // All of these descriptions parse without an error: a doubtful unit gives a warning, not a
  // refusal. A distribution is judged by its middle: mu 2000 gives 2 × 2000 = 4000 kg, and speeds
  // from 5000 to 9000 give 7000 m/s.
  const Case cases[] = {
      {"a good description", "note", "as it is", {}},
      {"humidity in per cent, pressure in hPa", "entries", {{"humidity", "80"}, {"pressure", "1013"}},
       {"entries: pressure 1013 mm Hg outside 500 to 820 (1013 hPa is 760 mm Hg: hPa x 0.750)",
        "entries: humidity 80 above 1 (a fraction: 0.8 for 80 %)"}},
      {"masses in grams", "mass", {{"mott", {{"mu", 2000}}}},
       {"mass at its distribution's middle: mass 4000 kg outside 1e-06 to 1000 (in kg: 10 g is 0.01)"}},
      {"speeds in km/h", "speed", {{"uniform", {{"from", 5000}, {"to", 9000}}}},
       {"speed at its distribution's middle: speed 7000 m/s above 5000 (no fragment leaves a charge faster)"}},
  };
  for (const Case& c : cases) {
    json given = goodDescription();
    given[c.key] = c.value;
    EXPECT_EQ(descriptionWarnings(parseFieldDescription(given)), c.warnings) << c.what;
  }
}

// For Mott's law the middle is 2·mu, and the least mass of 0.001 does not enter into it. For a
// normal it is the mean and for a uniform the midpoint.
TEST(DescriptionWarnings, TheMiddleOfEachKind) {
  EXPECT_EQ(middleOf(Fixed{3}), 3);
  EXPECT_EQ(middleOf(Mott{0.002, 0.001}), 0.004);
  EXPECT_EQ(middleOf(Normal{1100, 100}), 1100);
  EXPECT_EQ(middleOf(Uniform{0.8, 1.4}), 1.1);
  // The middle of a table is the mean of the bins' centres weighted by their counts: (1·1 + 3·3) /
  // 4 = 2.5. The median would be 2.67.
  EXPECT_EQ(middleOf(BinTable{{{0, 2, 1}, {2, 4, 3}}, 4, false}), 2.5);
}

}  // namespace
}  // namespace fragtraj::field
