// The ranges a real case stays in, each with the mistake that most often
// leaves it. Compared as the singles the form stores.
#include "model/entry_warnings.h"

#include <array>
#include <cstdio>
#include <limits>
#include <utility>

namespace fragtraj {
namespace {

// Entered values are compared with a fixed table of ranges, and each one outside its range becomes
// a sentence. entryWarnings finds a value's row by entry name, warningText words it, and
// EntryWarnings keeps the list and the joined text in step. emptyEntriesWarning works apart from
// the table, on the texts as typed.
constexpr float unbounded = std::numeric_limits<float>::infinity();

struct Plausible {
  std::string_view entry;
  std::string_view words;  // as the text names it
  std::string_view unit;   // after the value
  float least;
  float greatest;
  std::string_view hint;   // what may have been meant
};

// The first column must spell the name as entryNames does: a row that matches none is passed over
// silently.
constexpr std::array<Plausible, 7> plausibleRanges{{
    {"air_temperature", "air temperature", " degrees C", -60, 60, "air at a firing site"},
    {"pressure", "pressure", " mm Hg", 500, 820, "1013 hPa is 760 mm Hg: hPa x 0.750"},
    {"humidity", "humidity", "", -unbounded, 1, "a fraction: 0.8 for 80 %"},
    {"mass", "mass", " kg", 1e-6f, 1000, "in kg: 10 g is 0.01"},
    {"density", "density", " kg/m^3", 500, 25000, "g/cm^3? 7.8 g/cm^3 is 7800 kg/m^3"},
    {"speed", "speed", " m/s", -unbounded, 5000, "no fragment leaves a charge faster"},
    {"step", "step", " m", 0.01f, 100, "0.01 to 100 m: 1 is good for most cases"},
}};

std::string valueText(float value) {
  char text[32];
  // Seven digits hide the single's rounding: 0.01f shows as 0.01, not 0.0099999998.
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  return text;
}

// "humidity 80 above 1 (a fraction: 0.8 for 80 %)".
std::string warningText(const Plausible& p, float value) {
  std::string text = std::string(p.words) + " " + valueText(value) + std::string(p.unit) + " ";
  if (p.least == -unbounded) {
    text += "above " + valueText(p.greatest);
  } else {
    text += "outside " + valueText(p.least) + " to " + valueText(p.greatest);
  }
  return text + " (" + std::string(p.hint) + ")";
}

}  // namespace

std::optional<PlausibleRange> plausibleRange(std::string_view entry) {
  for (const Plausible& p : plausibleRanges)
    if (p.entry == entry) return PlausibleRange{p.least, p.greatest, p.unit, p.hint};
  return std::nullopt;
}

void EntryWarnings::add(EntryWarning warning) {
  if (!text_.empty()) text_ += "; ";
  // Must come before the move below, which empties the warning's text.
  text_ += warning.text;
  all_.push_back(std::move(warning));
}

EntryWarnings entryWarnings(const EntryValues& entries) {
  EntryWarnings warnings;
  // Entries outside, table inside: the warnings keep the form's order though the table has speed
  // after density.
  for (std::size_t entry = 0; entry < entryCount; ++entry) {
    for (const Plausible& p : plausibleRanges) {
      if (p.entry != entryNames[entry]) continue;
      const float value = entries[entry];
      // The bounds themselves pass, and so does NaN, which fails both comparisons. Pressure 1013
      // exceeds 820 and warns.
      if (value < p.least || value > p.greatest) warnings.add({p.entry, warningText(p, value)});
    }
  }
  return warnings;
}

std::optional<EntryWarning> emptyEntriesWarning(const std::array<std::string, entryCount>& texts) {
  std::string names;
  for (std::size_t entry = 0; entry < entryCount; ++entry) {
    // Finds nothing in an empty text as well as in one of blanks and tabs.
    if (texts[entry].find_first_not_of(" \t") != std::string::npos) continue;
    if (!names.empty()) names += ", ";
    names += entryNames[entry];
  }
  if (names.empty()) return std::nullopt;
  // One warning names them all: "empty humidity, range_wind taken as 0".
  return EntryWarning{"empty_cell", "empty " + names + " taken as 0"};
}

}  // namespace fragtraj
