// The results report: the "RESULTS:" panel and the nine rows, each placed at
// its label column with the texts the model worked out for it.
#include "screens/results_report.h"

#include <string>
#include <string_view>
#include <vector>

#include "model/results.h"
#include "screens/panel.h"

namespace fragtraj {
namespace {

constexpr int labelColumn = 25;

// Two statements: the cursor to the row's label column; then the label, the
// value pieces and the line end.
void printRow(Console& console, const RunOutcome& outcome, std::size_t row) {
  const ReportRow& place = reportRows[row];
  console.placeCursor(place.screenRow, labelColumn);
  console.faults().afterStatement(place.statement);
  printPiece(console, place.label);
  for (const std::string& piece : outcome.reportPieces[row]) printPiece(console, piece);
  console.writeText("", true);
  console.faults().afterStatement(place.statement + 1);
}

}  // namespace

// Statements 170-188: the panel, then two for each row.
void printResults(const RunOutcome& outcome, Console& console) {
  const RunData& data = outcome.final;
  const float top = 6, left = 20, bottom = 22, right = 72;
  drawPanel(console, data.foregroundColour, data.backgroundColour, top, left, bottom, right,
            "RESULTS:");
  console.faults().afterStatement(170);
  for (std::size_t row = 0; row < reportRowCount; ++row) printRow(console, outcome, row);
  // The cursor now stands at row 20, column 1.
}

}  // namespace fragtraj
