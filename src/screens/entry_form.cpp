// The data entry form: the standard conditions, fourteen prompts inside the
// "INITIAL DATA" panel, and the two preparations. It validates no entry.
#include "screens/entry_form.h"

#include <array>
#include <string_view>

#include "console/numeric_input.h"
#include "model/entries.h"
#include "screens/panel.h"

namespace fragtraj {
namespace {

constexpr int promptColumn = 13;

struct Prompt {
  int row;
  std::string_view text;  // the prompt with its "? "; six of them are one byte shorter
};

// Entries 6 to 11 are 42 characters before the "? ", the others 43.
constexpr std::array<Prompt, entryCount> prompts{{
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

// One entry is three statements: the cursor, the prompt with its "? ", the
// number. They are numbered from firstStatement on.
void readPrompted(Console& console, const Prompt& prompt, float& field,
                  StatementNumber firstStatement) {
  FaultState& faults = console.faults();
  console.placeCursor(prompt.row, promptColumn);
  faults.afterStatement(firstStatement);
  console.writeText(prompt.text, false);
  faults.afterStatement(firstStatement + 1);
  readNumber(console, field);
  faults.afterStatement(firstStatement + 2);
}

}  // namespace

void drawInitialDataPanel(Console& console, const RunData& data) {
  const float top = 3, left = 10, bottom = 21, right = 70;
  drawPanel(console, data.foregroundColour, data.backgroundColour, top, left, bottom, right,
            "INITIAL DATA");
}

FormEntries::FormEntries(Console& console) : console_(console) {}

void FormEntries::beginEntries(RunData& data) {
  console_.clearScreen();
  console_.faults().afterStatement(53);
  drawInitialDataPanel(console_, data);  // the clear removed it; the form stands inside it
  console_.faults().afterStatement(54);
}

void FormEntries::readEntry(RunData& data, std::size_t entry, StatementNumber firstStatement) {
  readPrompted(console_, prompts[entry], entryField(data, entry), firstStatement);
}

// Blank while the trajectory is integrated.
void FormEntries::endEntries() {
  console_.clearScreen();
  console_.faults().afterStatement(99);
}

// Statements 50-99: 50-52 the standard conditions, 53-54 the panel, 55-87
// entries 1-11 (three each), 88 the fragment coefficients, 89-97 entries
// 12-14, 98 the launch state, 99 the clear.
void runDataEntryForm(RunData& data, Console& console) {
  FormEntries form(console);
  prepareRun(data, form, console.faults());
}

}  // namespace fragtraj
