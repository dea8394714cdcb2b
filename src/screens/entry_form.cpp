// The data entry form: the standard conditions, fourteen prompts inside the
// "INITIAL DATA" panel, and the two preparations. It validates no entry.
#include "screens/entry_form.h"

#include <array>
#include <string_view>

#include "console/numeric_input.h"
#include "model/site_conditions.h"
#include "screens/panel.h"

namespace fragtraj {
namespace {

constexpr int promptColumn = 13;

struct Prompt {
  int row;
  std::string_view text;  // the prompt with its "? "; six of them are one byte shorter
};

// Entries 6 to 11 are 42 characters before the "? ", the others 43.
constexpr std::array<Prompt, 14> prompts{{
    {5, "Initial  x-coordinate of Fragment [m]    = ? "},
    {6, "Initial  y-coordinate of Fragment [m]    = ? "},
    {7, "Departure Angle [Degree]                 = ? "},
    {8, "Departure Speed [m/s]                    = ? "},
    {9, "Temperature of Air [C] at firing site    = ? "},
    {10, "Propellant Temperature[C]               = ? "},
    {11, "Pressure [mm] at the firing site        = ? "},
    {12, "Humidity of Air at Site in % [decimal #]= ? "},
    {13, "Form Coefficient                        = ? "},
    {14, "Mass of Fragment [kg]                   = ? "},
    {15, "Density of Fragment [kg/m^3]            = ? "},
    {16, "Range Wind                               = ? "},
    {17, "Cross Wind                               = ? "},
    {18, "Integration Step,  10, or 1, 0.5, 0.1    = ? "},
}};

// The fields in the order of the prompts.
std::array<float*, 14> entryFields(RunData& data) {
  return {&data.x,           &data.y,           &data.p,
          &data.u,           &data.airTempC,    &data.propellantTempC,
          &data.pressureMm,  &data.humidity,    &data.formCoefficient,
          &data.fragmentMass, &data.fragmentDensity, &data.rangeWind,
          &data.crossWind,   &data.integrationStep};
}

// One entry is three statements: the cursor, the prompt with its "? ", the
// number. They are numbered from firstStatement on.
void readEntry(Console& console, const Prompt& prompt, float& field,
               StatementNumber firstStatement) {
  FaultState& faults = console.faults();
  console.placeCursor(prompt.row, promptColumn);
  faults.afterStatement(firstStatement);
  console.writeText(prompt.text, false);
  faults.afterStatement(firstStatement + 1);
  readNumber(console, field);
  faults.afterStatement(firstStatement + 2);
}

// Entries first..last (0-based), numbered on from firstStatement.
void readEntries(Console& console, RunData& data, std::size_t first, std::size_t last,
                 StatementNumber firstStatement) {
  const std::array<float*, 14> fields = entryFields(data);
  for (std::size_t entry = first; entry <= last; ++entry) {
    const auto offset = static_cast<StatementNumber>(3 * (entry - first));
    readEntry(console, prompts[entry], *fields[entry], firstStatement + offset);
  }
}

}  // namespace

void drawInitialDataPanel(Console& console, const RunData& data) {
  const float top = 3, left = 10, bottom = 21, right = 70;
  drawPanel(console, data.foregroundColour, data.backgroundColour, top, left, bottom, right,
            "INITIAL DATA");
}

// Statements 50-99: 50-54 before the prompts, 55-87 entries 1-11 (three each),
// 88 the fragment coefficients, 89-97 entries 12-14, 98 the launch state, 99 the clear.
void runDataEntryForm(RunData& data, Console& console) {
  FaultState& faults = console.faults();
  data.standardTempK = 288.15f;
  faults.afterStatement(50);
  data.standardPressureMm = 760;
  faults.afterStatement(51);
  data.standardPropellantTempC = 21;
  faults.afterStatement(52);
  console.clearScreen();
  faults.afterStatement(53);
  drawInitialDataPanel(console, data);  // the clear removed it; the form stands inside it
  faults.afterStatement(54);
  readEntries(console, data, 0, 10, 55);
  computeFragmentCoefficients(data, faults);
  faults.afterStatement(88);
  readEntries(console, data, 11, 13, 89);
  computeSiteAndLaunchState(data, faults);
  faults.afterStatement(98);
  // Blank while the trajectory is integrated.
  console.clearScreen();
  faults.afterStatement(99);
}

}  // namespace fragtraj
