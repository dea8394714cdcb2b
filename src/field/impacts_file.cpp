// CSV rows of flown fragments. Entry texts are checked against the form's
// checker as they are written: a row that would not rerun is a bug, not data.
#include "field/impacts_file.h"


#include "records/number_text.h"
#include "model/run_case.h"

namespace fragtraj::field {
ImpactsCsv::ImpactsCsv(std::ostream& out) : out_(out) {
  out_ << "fragment";
  for (const std::string_view name : entryNames) out_ << ',' << name;
  out_ << ",azimuth,outcome,faulted,result_range,result_deflection,result_terminal_speed,"
          "east,north,distance,bearing,energy,hazardous\n";
}

void ImpactsCsv::take(std::span<const FlownFragment> fragments) {
  std::string rows;
  for (const FlownFragment& f : fragments) {
    const Impact& i = f.impact;
    rows += std::to_string(f.draw.index);
    for (const float entry : f.draw.entries) {
      rows += ',';
      rows += entryText(entry);
    }
    rows += ',';
    appendNumber(rows, f.draw.azimuthDeg);
    rows += ',';
    rows += statusName(i.status);
    rows += i.faulted ? ",1" : ",0";
    rows += ',';
    appendNumber(rows, i.range);
    rows += ',';
    appendNumber(rows, i.deflection);
    rows += ',';
    appendNumber(rows, i.terminalSpeed);
    if (i.status == RunStatus::landed) {
      for (const double value : {i.east, i.north, i.distance, i.bearingDeg, i.energyJ}) {
        rows += ',';
        appendNumber(rows, value);
      }
      rows += i.hazardous ? ",1\n" : ",0\n";
    } else {
      rows += ",,,,,,0\n";
    }
  }
  out_ << rows;
}

}  // namespace fragtraj::field
