// CSV rows of flown fragments. Entry texts are checked against the form's
// checker as they are written: a row that would not rerun is a bug, not data.
#include "field/impacts_file.h"

#include "base/number_text.h"
#include "model/run_check.h"
#include "records/record_line.h"

namespace fragtraj::field {
namespace {

using enum FieldKind;

const Impact& impactOf(const ImpactRow& r) { return r.fragment->impact; }

// Where it came down, for a fragment that landed.
template <auto member>
FieldValue landedValue(const ImpactRow& r) {
  const Impact& i = impactOf(r);
  // Without this the cell would show the field's initial 0, which reads as an impact at the source
  // itself.
  if (i.status != RunStatus::landed) return absent;
  return i.*member;
}

// The calculator's report values keep their texts (its singles as singles),
// whatever its run ended with; the accurate flight has them where it landed.
template <auto member, bool single = true>
FieldValue reportValue(const ImpactRow& r) {
  const Impact& i = impactOf(r);
  // Widening a single to a double is exact, so casting back gives the very same single. The
  // deflection column passes false for SINGLE and goes out as the double it is held as.
  if (i.flight == Flight::calculator) return single ? FieldValue(static_cast<float>(i.*member)) : FieldValue(i.*member);
  if (i.status != RunStatus::landed) return absent;
  return i.*member;
}

}  // namespace

// The one table drives both the header and the rows, so a column added here appears in both at the
// same place. The order of the fields is the order of the columns.
const FieldTable<ImpactRow>& impactRowFields() {
  // Built on the first call and shared from then on; C++ makes this initialisation happen once
  // even if threads arrive together.
  static const FieldTable<ImpactRow> table = [] {
    FieldTable<ImpactRow> t{{{{"fragment", whole, "the fragment's index in the field"},
                              fieldOf<&ImpactRow::fragment, &FlownFragment::draw, &FragmentDraw::index>}}};
    // The form's entries follow the index straight away, taken from the entry texts that
    // ImpactsCsv::take puts in the row. The flight and its results come after them.
    appendPart(t, entryFields(), reach<&ImpactRow::entries>);
    const std::vector<Field<ImpactRow>> rest{
        {{"flight", text, "the flight that flew it: accurate or calculator"},
         [](const ImpactRow& r) -> FieldValue { return flightName(impactOf(r).flight); }},
        {{"azimuth", double_, "bearing of the line of fire, degrees"},
         fieldOf<&ImpactRow::fragment, &FlownFragment::draw, &FragmentDraw::azimuthDeg>},
        {{"outcome", text, "landed, ended or stopped"},
         [](const ImpactRow& r) -> FieldValue { return statusName(impactOf(r).status); }},
        {{"faulted", whole, "1 when the calculator's run met a fault (answered Yes), else 0"},
         [](const ImpactRow& r) -> FieldValue { return impactOf(r).faulted ? 1L : 0L; }},
        {{"result_range", double_, "the flight's range along the line of fire, m (the calculator's: its report's single)"},
         reportValue<&Impact::range>},
        {{"result_deflection", double_, "the flight's cross-wind deflection, m"}, reportValue<&Impact::deflection, false>},
        {{"result_terminal_speed", double_, "the flight's terminal speed along its air-relative path, m/s (the calculator's: its report's single)"},
         reportValue<&Impact::terminalSpeed>},
        {{"result_impact_speed", double_, "the speed it hits the ground at, relative to the ground, m/s: the energy's (the calculator's: its terminal speed) (landed only)"},
         landedValue<&Impact::impactSpeed>},
        {{"east", double_, "the impact point east of the source, m (landed only)"}, landedValue<&Impact::east>},
        {{"north", double_, "the impact point north of the source, m (landed only)"}, landedValue<&Impact::north>},
        {{"distance", double_, "the impact point's distance from the source, m (landed only)"},
         landedValue<&Impact::distance>},
        {{"bearing", double_, "the impact point's bearing, degrees in [0, 360) (landed only)"},
         landedValue<&Impact::bearingDeg>},
        {{"energy", double_, "kinetic energy at the impact speed, J (landed only)"},
         landedValue<&Impact::energyJ>},
        {{"hazardous", whole,
          "1 when it landed with at least the hazardous energy, else 0; with a hazards list, the names of "
          "the criteria it meets, ;-separated"},
         fieldOf<&ImpactRow::hazardous>},
        {{"result_check", text, "the flight's check (the calculator's at the step flown, by range and speed, its time aside): ok, implausible or unconverged (unresolved: in no ring)"},
         [](const ImpactRow& r) -> FieldValue { return checkStatusName(impactOf(r).check); }},
        {{"refined", whole, "times the calculator's step was halved because its check failed (0 for the accurate flight)"},
         fieldOf<&ImpactRow::fragment, &FlownFragment::impact, &Impact::refined>},
    };
    // Has to follow appendPart, or the result columns would stand before the entries.
    t.fields.insert(t.fields.end(), rest.begin(), rest.end());
    return t;
  }();
  return table;
}

ImpactsCsv::ImpactsCsv(std::ostream& out, const FieldDescription& description)
    : out_(out), description_(description) {
  // The header goes out on construction, ahead of any rows, so one writer should serve a stream
  // from its start; a second on the same stream would repeat the header.
  out_ << csvHeader(RecordFormat::csv, impactRowFields());
}

std::string hazardousText(const Impact& impact, const FieldDescription& description) {
  // Without a hazards list a single criterion applies, the first, so the list of criteria must not
  // be empty here. An impact that is not placed meets no criterion, whatever its energy, and gives
  // 0.
  if (!description.hazardsListed) return impact.hazardousBy(description.hazards.front()) ? "1" : "0";
  std::string names;
  // Names keep the order of the description. With criteria of 15 J and 80 J, a placed impact of 50
  // J gives the first name alone, one of 90 J gives both with a semicolon between, and one of 5 J
  // gives an empty text.
  for (const HazardCriterion& criterion : description.hazards)
    if (impact.hazardousBy(criterion)) names += (names.empty() ? "" : ";") + criterion.name;
  return names;
}

// May be called repeatedly, each call adding its rows after those before. They are gathered in one
// string and written to the stream together at the end.
void ImpactsCsv::take(std::span<const FlownFragment> fragments) {
  std::string rows;
  // One row object is reused for the whole span. Each pass must therefore set all its parts again,
  // or a value of the previous fragment would show up in the next row.
  ImpactRow row{};
  for (const FlownFragment& f : fragments) {
    // Points into the caller's span and is not a copy, so the row is good only while that span
    // lives; it is written out within the same pass.
    row.fragment = &f;
    for (std::size_t entry = 0; entry < entryCount; ++entry)
      row.entries[entry] = entryText(f.draw.entries[entry]);
    // Must be set before putAll, which reads the hazardous text out of the row.
    row.hazardous = hazardousText(f.impact, description_);
    RecordLine line(RecordFormat::csv, rows);
    line.putAll(impactRowFields(), row);
    line.end();
  }
  out_ << rows;
}

}  // namespace fragtraj::field
