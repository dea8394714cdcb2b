// The data entry form typed through the keyboard: prompts and their columns,
// the fields filled, the two preparations, a fault between the entries.
#include "screens/entry_form.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scripted_host.h"

namespace fragtraj {
namespace {

// Keeps the screen as it stood when each box was shown.
class FormHost : public testing::ScriptedHost {
 public:
  std::vector<TextScreen> screensAtBoxes;

  BoxAnswer showMessageBox(const MessageBoxRequest& box, Console& console) override {
    screensAtBoxes.push_back(console.screen());
    return ScriptedHost::showMessageBox(box, console);
  }
};

// A fresh console and a RunData as the run driver hands them to the form.
struct FormRun {
  FormHost host;
  Console console{host};
  RunData data{};
  int exitStatus = -1;  // set when the run ended inside the form

  FormRun() {
    host.console = &console;
    data.equationCount = 4;
    data.foregroundColour = 7;
    data.backgroundColour = 0;
  }

  // True when the form returned; false when the run ended inside it.
  bool run() {
    try {
      runDataEntryForm(data, console);
      return true;
    } catch (const RunEnded& ended) {
      exitStatus = ended.exitStatus;
      return false;
    }
  }

  static std::string rowOf(const TextScreen& screen, int r) {
    std::string text;
    for (int c = 1; c <= screenColumns; ++c) text += static_cast<char>(screen.at(r, c).character);
    return text;
  }
  std::string row(int r) const { return rowOf(console.screen(), r); }
};

struct PromptRow {
  int row;
  const char* prompt;
  int numberColumn;  // where the typed number begins
};

const PromptRow promptRows[] = {
    {5, "Initial  x-coordinate of Fragment [m]    = ", 58},
    {6, "Initial  y-coordinate of Fragment [m]    = ", 58},
    {7, "Departure Angle [Degree]                 = ", 58},
    {8, "Departure Speed [m/s]                    = ", 58},
    {9, "Temperature of Air [C] at firing site    = ", 58},
    {10, "Propellant Temperature[C]               = ", 57},
    {11, "Pressure [mm] at the firing site        = ", 57},
    {12, "Humidity of Air at Site in % [decimal #]= ", 57},
    {13, "Form Coefficient                        = ", 57},
    {14, "Mass of Fragment [kg]                   = ", 57},
    {15, "Density of Fragment [kg/m^3]            = ", 57},
    {16, "Range Wind                               = ", 58},
    {17, "Cross Wind                               = ", 58},
    {18, "Integration Step,  10, or 1, 0.5, 0.1    = ", 58},
};

// Columns 13 to 70: the inside of the panel from the prompts' column on.
std::string promptArea(const std::string& row) { return row.substr(12, 58); }

bool screenIsBlank(const TextScreen& screen) {
  for (const Cell& cell : screen.cells) {
    if (cell.character != ' ') return false;
  }
  return true;
}

TEST(EntryForm, PromptsStandFromColumnThirteenWithTheTypedNumbersAfterThem) {
  FormRun f;
  for (int entry = 1; entry <= 13; ++entry) f.host.type(std::to_string(entry) + "\r");
  f.host.type("14");  // the input ends during the last entry, with its number on the screen
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.exitStatus, 0);
  int entry = 1;
  for (const PromptRow& p : promptRows) {
    const std::string number = std::to_string(entry++);
    std::string expected = std::string(p.prompt) + "? " + number;
    expected.resize(58, ' ');
    EXPECT_EQ(promptArea(f.row(p.row)), expected) << "row " << p.row;
    EXPECT_EQ(f.row(p.row).substr(static_cast<std::size_t>(p.numberColumn - 1), number.size()),
              number)
        << "row " << p.row;
  }
  EXPECT_TRUE(f.host.boxes.empty());
}

TEST(EntryForm, InitialDataPanelFramesThePrompts) {
  FormRun f;
  f.host.type("1");
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.row(2).substr(9, 12), "INITIAL DATA");
  EXPECT_EQ(static_cast<unsigned char>(f.row(3)[9]), 201u);   // top-left corner
  EXPECT_EQ(static_cast<unsigned char>(f.row(5)[9]), 186u);   // left edge beside a prompt
  EXPECT_EQ(static_cast<unsigned char>(f.row(5)[70]), 186u);  // right edge, column 71
  EXPECT_EQ(static_cast<unsigned char>(f.row(22)[9]), 200u);  // bottom-left corner
}

TEST(EntryForm, FillsEveryFieldAndPreparesTheLaunchState) {
  FormRun f;
  f.host.type("5\r2.5\r0\r800\r15\r21\r760\r.5\r1\r.001\r7800\r0\r3\r.5\r");
  ASSERT_TRUE(f.run());
  const RunData& d = f.data;
  EXPECT_TRUE(f.host.boxes.empty());
  // The entries stored as typed.
  EXPECT_EQ(d.x, 5.0f);
  EXPECT_EQ(d.y, 2.5f);
  EXPECT_EQ(d.propellantTempC, 21.0f);
  EXPECT_EQ(d.pressureMm, 760.0f);
  EXPECT_EQ(d.fragmentMass, 0.001f);
  EXPECT_EQ(d.rangeWind, 0.0f);
  EXPECT_EQ(d.crossWind, 3.0f);
  EXPECT_EQ(d.integrationStep, 0.5f);
  EXPECT_EQ(d.t, 0.0f);
  // The standard conditions.
  EXPECT_EQ(d.standardTempK, 288.15f);
  EXPECT_EQ(d.standardPressureMm, 760.0f);
  EXPECT_EQ(d.standardPropellantTempC, 21.0f);
  // Prepared: with no wind, an angle of 0 and the propellant at 21 C the
  // launch is the entered speed, level.
  EXPECT_EQ(d.departureAngleDeg, 0.0f);
  EXPECT_EQ(d.departureSpeed, 800.0f);
  EXPECT_EQ(d.correctedSpeed, 800.0f);
  EXPECT_EQ(d.u, 800.0f);
  EXPECT_EQ(d.p, 0.0f);
  EXPECT_EQ(d.airTempK, 288.15f);
  EXPECT_NEAR(d.vapourPressure, 6.397, 0.001);
  EXPECT_NEAR(d.virtualTempK, 289.07, 0.01);
  EXPECT_NEAR(d.fragmentDiameter, 0.006258, 0.000001);
  EXPECT_NEAR(d.ballisticCoefficient, 39.16, 0.01);
}

TEST(EntryForm, LeavesTheScreenBlank) {
  FormRun f;
  f.host.type("5\r2.5\r0\r800\r15\r21\r760\r.5\r1\r.001\r7800\r0\r3\r.5\r");
  ASSERT_TRUE(f.run());
  EXPECT_TRUE(screenIsBlank(f.console.screen()));
  EXPECT_EQ(f.console.screen().cursorRow, 1);
  EXPECT_EQ(f.console.screen().cursorColumn, 1);
}

TEST(EntryForm, EmptyEntriesStoreZerosAndTheFormStillCompletes) {
  FormRun f;
  for (int entry = 1; entry <= 14; ++entry) f.host.type("\r");
  ASSERT_TRUE(f.run());
  const RunData& d = f.data;
  for (const float field : {d.x, d.y, d.departureAngleDeg, d.departureSpeed, d.propellantTempC,
                            d.pressureMm, d.fragmentMass, d.rangeWind, d.crossWind,
                            d.integrationStep}) {
    EXPECT_EQ(field, 0.0f);
  }
  EXPECT_EQ(d.airTempK, 273.15f);
  EXPECT_TRUE(f.host.boxes.empty());
  EXPECT_TRUE(screenIsBlank(f.console.screen()));
}

// Entries 1 to 11 with a negative mass, then the last three.
constexpr const char* firstElevenNegativeMass = "0\r0\r45\r800\r15\r21\r760\r.5\r1\r-1\r7800\r";

TEST(EntryForm, NegativeMassIsReportedAfterTheDensityEntryBeforeTheRangeWindPrompt) {
  FormRun f;
  f.host.type(firstElevenNegativeMass);
  f.host.type("0\r0\r1\r");
  ASSERT_TRUE(f.run());
  ASSERT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(f.host.boxes[0].caption, "Unhandled Error #5");
  EXPECT_EQ(f.host.boxes[0].message, "Line: 124 (in main module)\nIllegal function call\nContinue?");
  const TextScreen& atBox = f.host.screensAtBoxes[0];
  EXPECT_EQ(promptArea(FormRun::rowOf(atBox, 15)).substr(0, 48),
            "Density of Fragment [kg/m^3]            = ? 7800");
  EXPECT_EQ(promptArea(FormRun::rowOf(atBox, 16)), std::string(58, ' '));
  // Yes: the form goes on with the range wind, without drag from the fragment.
  EXPECT_EQ(f.data.fragmentDiameter, 0.0f);
  EXPECT_EQ(f.data.ballisticCoefficient, 0.0f);
  EXPECT_EQ(f.data.integrationStep, 1.0f);
  EXPECT_EQ(f.data.departureSpeed, 800.0f);
}

TEST(EntryForm, NoInTheFaultBoxEndsTheRunBeforeTheRangeWindPrompt) {
  FormRun f;
  f.host.type(firstElevenNegativeMass);
  f.host.type("0\r0\r1\r");
  f.host.answers.push_back(BoxAnswer::no);
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_EQ(f.host.boxes.size(), 1u);
  EXPECT_EQ(promptArea(f.row(16)), std::string(58, ' '));
  EXPECT_EQ(f.data.rangeWind, 0.0f);
}

TEST(EntryForm, StopDuringAnEntryEndsTheRunThere) {
  FormRun f;
  f.host.type("1\r2");  // the input ends while the second entry waits
  EXPECT_FALSE(f.run());
  EXPECT_EQ(f.exitStatus, 0);
  EXPECT_EQ(f.data.x, 1.0f);
  EXPECT_EQ(f.data.y, 2.0f);  // the last check of the entry in progress
  EXPECT_EQ(promptArea(f.row(7)), std::string(58, ' '));
  EXPECT_TRUE(f.host.boxes.empty());
}

}  // namespace
}  // namespace fragtraj
