// Tests of the results report: the nine rows character for character, the
// rounding of each row, texts that run over the frame, final states that are not finite.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

#include "screens/results_report.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

constexpr std::string_view rangeLabel = "Horizontal Range [m]     = ";
constexpr std::string_view heightLabel = "Coresponding y-Coord [m] = ";
constexpr std::string_view departureLabel = "Departure Angle [Deg.]   = ";
constexpr std::string_view timeLabel = "Time of Flight [s]       = ";
constexpr std::string_view speedLabel = "Terminal Speed [m/s]     = ";
constexpr std::string_view terminalAngleLabel = "Terminal Angle [Deg.]    = ";
constexpr std::string_view deflectionLabel = "Cross-Wind Deflection    = ";
constexpr std::string_view vertexLabel = "Trajectory Vertex [m]    = ";
constexpr std::string_view coefficientLabel = "Ballistic Coefficient BC = ";

// The final state of a typical run, with the rows it gives.
RunData workedExample() {
  RunData data{};
  data.foregroundColour = 7;
  data.backgroundColour = 0;
  data.x = 1523.71f;
  data.y = -0.042f;
  data.p = -1.7325f;
  data.t = 21.37f;
  data.u = 61.2f;
  data.rangeWind = 2;
  data.crossWind = 3;
  data.departureSpeed = 600;
  data.departureAngleDeg = 30;
  data.vertexX = 812.34f;
  data.vertexY = 401.27f;
  data.ballisticCoefficient = 18.175255f;
  return data;
}

// A side row of the results panel with text written over it from column 25.
std::string panelRow(std::string_view fromColumn25) {
  std::string row(80, ' ');
  row[19] = '\xBA';
  row[72] = '\xBA';
  return row.replace(24, fromColumn25.size(), fromColumn25);
}

// The report of a final state, worked out and placed as the run does.
void printResultsOf(const RunData& data, Console& console) {
  RunOutcome outcome;
  outcome.final = data;
  computeResults(outcome, console.faults());
  printResults(outcome, console);
}

std::string labelled(std::string_view label, std::string_view value) {
  return std::string(label) + std::string(value);
}

TEST(PrintResults, WorkedExampleGivesTheNineRows) {
  TestConsole t;
  printResultsOf(workedExample(), t.console);
  const std::string rows[] = {
      labelled(rangeLabel, " 1566.43 "),
      labelled(heightLabel, " 0 "),
      labelled(departureLabel, " 30 "),
      labelled(timeLabel, " 21.37 "),
      labelled(speedLabel, " 122 "),
      labelled(terminalAngleLabel, "-60.0064 "),
      labelled(deflectionLabel, " 55.313 "),
      labelled(vertexLabel, "( 812.3 , 401.27 )"),
      labelled(coefficientLabel, " 18.17525 "),
  };
  for (int r = 11; r <= 19; ++r) EXPECT_EQ(t.row(r), panelRow(rows[r - 11])) << "row " << r;
  for (int r : {7, 8, 9, 10, 20, 21, 22}) EXPECT_EQ(t.row(r), panelRow("")) << "row " << r;
  EXPECT_EQ(t.trimmedRow(5), std::string(19, ' ') + "RESULTS:");
  const std::string edge(52, '\xCD');
  EXPECT_EQ(t.trimmedRow(6), std::string(19, ' ') + "\xC9" + edge + "\xBB");
  EXPECT_EQ(t.trimmedRow(23), std::string(19, ' ') + "\xC8" + edge + "\xBC");
  EXPECT_EQ(t.console.screen().cursorRow, 20);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
  EXPECT_TRUE(t.host.boxes.empty());
}

struct RowCase {
  std::string_view name;
  void (*adjust)(RunData&);  // applied to the worked example
  int row;
  std::string_view label;
  std::string_view value;  // from the equals sign's column + 2 on
};

// Range cases set rangeWind and y to 0, so the range is x itself (0 / p is a
// zero and adds nothing). Deflection cases set x to 0, so x / (speed x cos)
// is 0 and the deflection is crossWind x t = t (or -t); the single nearest to
// t is within a millionth of a thousandth of it, so the rounding to thousandths
// gives the whole number of thousandths / 1000, the double nearest to it.
// Halves are built from values whose product with 10^k is exact.
const RowCase rowCases[] = {
    {"time 0.85", [](RunData& d) { d.t = 0.85f; }, 14, timeLabel, " .85 "},
    {"time 21.30", [](RunData& d) { d.t = 21.30f; }, 14, timeLabel, " 21.3 "},
    {"time half", [](RunData& d) { d.t = 0.125f; }, 14, timeLabel, " .13 "},
    // The single nearest to 0.015 is 0.0149999997; its single product with
    // 100 rounds to 1.5 exactly, so it rounds up (a double product would not).
    {"time whose single product is a half", [](RunData& d) { d.t = 0.015f; }, 14, timeLabel,
     " .02 "},
    {"angle half", [](RunData& d) { d.departureAngleDeg = 0.03125f; }, 13, departureLabel,
     " .0313 "},
    {"angle negative half", [](RunData& d) { d.departureAngleDeg = -0.03125f; }, 13,
     departureLabel, "-.0312 "},
    // 0.00045 as a single is 0.000449999992; times 10^4 in single it is 4.5.
    {"angle whose single product is a half", [](RunData& d) { d.departureAngleDeg = 0.00045f; },
     13, departureLabel, " .0005 "},
    // 1 + 0.75^2 = 1.5625 = 1.25^2, so the speed is 98 x 1.25 = 122.5 exactly.
    {"speed half", [](RunData& d) { d.p = -0.75f; d.u = 98; }, 15, speedLabel, " 123 "},
    {"speed negative half", [](RunData& d) { d.p = -0.75f; d.u = -98; }, 15, speedLabel,
     "-122 "},
    {"range negative half",
     [](RunData& d) { d.rangeWind = 0; d.y = 0; d.x = -0.125f; }, 11, rangeLabel, "-.12 "},
    {"range half", [](RunData& d) { d.rangeWind = 0; d.y = 0; d.x = 0.125f; }, 11, rangeLabel,
     " .13 "},
    // 0.125 - 1e-10 is 0.125 in single: the quotient is lost, the half stays.
    {"range formed in single",
     [](RunData& d) { d.rangeWind = 0; d.x = 0.125f; d.y = 1e-10f; d.p = 1; }, 11, rangeLabel,
     " .13 "},
    {"range of ten million and more",
     [](RunData& d) { d.rangeWind = 0; d.y = 0; d.x = 12345678.9f; }, 11, rangeLabel,
     " 1.234568E+07 "},
    {"negative height", [](RunData& d) { d.y = -123.5f; }, 12, heightLabel, " 0 "},
    {"small coefficient", [](RunData& d) { d.ballisticCoefficient = 0.01817525f; }, 19,
     coefficientLabel, " 1.817525E-02 "},
    {"deflection 0.557", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 0.557f; }, 17,
     deflectionLabel, " .5570000000000001 "},
    {"deflection 8.002", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 8.002f; }, 17,
     deflectionLabel, " 8.002000000000001 "},
    // 23 characters from column 52: over the frame's edge in column 73, to 74.
    {"deflection 0.07", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 0.07f; }, 17,
     deflectionLabel, " 7.000000000000001D-02 "},
    {"deflection -0.07", [](RunData& d) { d.x = 0; d.crossWind = -1; d.t = 0.07f; }, 17,
     deflectionLabel, "-7.000000000000001D-02 "},
    {"deflection 55.313", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 55.313f; }, 17,
     deflectionLabel, " 55.313 "},
    {"deflection 1.001", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 1.001f; }, 17,
     deflectionLabel, " 1.001 "},
    {"deflection 9.001", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 9.001f; }, 17,
     deflectionLabel, " 9.001 "},
    {"deflection half", [](RunData& d) { d.x = 0; d.crossWind = 1; d.t = 0.0625f; }, 17,
     deflectionLabel, " .063 "},
    {"deflection negative half", [](RunData& d) { d.x = 0; d.crossWind = -1; d.t = 0.0625f; },
     17, deflectionLabel, "-.062 "},
    {"vertex halves", [](RunData& d) { d.vertexX = 0.25f; d.vertexY = -0.125f; }, 18,
     vertexLabel, "( .3 ,-.12 )"},
    // 0.35 as a single is 0.349999994; times 10 in single it is 3.5.
    {"vertex whose single product is a half", [](RunData& d) { d.vertexX = 0.35f; }, 18,
     vertexLabel, "( .4 , 401.27 )"},
    // Columns 52 to 74: the last value and ")" lie over and past the frame's edge.
    {"vertex over the frame",
     [](RunData& d) { d.vertexX = 123456.7f; d.vertexY = 12345.67f; }, 18, vertexLabel,
     "( 123456.7 , 12345.67 )"},
};

TEST(PrintResults, RowEdgeCases) {
  for (const RowCase& c : rowCases) {
    SCOPED_TRACE(c.name);
    TestConsole t;
    RunData data = workedExample();
    c.adjust(data);
    printResultsOf(data, t.console);
    EXPECT_EQ(t.row(c.row), panelRow(labelled(c.label, c.value)));
    EXPECT_EQ(t.console.screen().cursorRow, 20);
    EXPECT_EQ(t.console.screen().cursorColumn, 1);
  }
}

TEST(PrintResults, VertexPiecePastColumnEightyStartsTheNextLine) {
  TestConsole t;
  RunData data = workedExample();
  data.vertexX = 12345678;
  data.vertexY = 12345678;
  printResultsOf(data, t.console);
  // "( 1.234568E+07 ," ends in column 67; the 14 characters of the next piece
  // would pass column 80, so it and ")" go to column 1 of row 19, which the
  // coefficient's row then writes from column 25 as usual.
  EXPECT_EQ(t.row(18), panelRow(labelled(vertexLabel, "( 1.234568E+07 ,")));
  std::string row19 = panelRow(labelled(coefficientLabel, " 18.17525 "));
  row19.replace(0, 15, " 1.234568E+07 )");
  EXPECT_EQ(t.row(19), row19);
  EXPECT_EQ(t.console.screen().cursorRow, 20);
  EXPECT_EQ(t.console.screen().cursorColumn, 1);
}

// Final states that are not finite: every row has a text, no fault is raised.
struct FinalStateCase {
  std::string_view name;
  void (*adjust)(RunData&);
  std::string_view values[9];  // rows 11 to 19
};

constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

const FinalStateCase finalStateCases[] = {
    // y / +0 with y < 0 is -infinity; the range is b minus that. sqrt(0 + 1) = 1.
    {"zero slope", [](RunData& d) { d.p = 0; },
     {" INF ", " 0 ", " 30 ", " 21.37 ", " 61 ", " 0 ", " 55.313 ", "( 812.3 , 401.27 )",
      " 18.17525 "}},
    {"negative zero slope", [](RunData& d) { d.p = -0.0f; },
     {"-INF ", " 0 ", " 30 ", " 21.37 ", " 61 ", " 0 ", " 55.313 ", "( 812.3 , 401.27 )",
      " 18.17525 "}},
    // 0 / 0 is NaN.
    {"zero slope at zero height", [](RunData& d) { d.p = 0; d.y = 0; },
     {" NAN ", " 0 ", " 30 ", " 21.37 ", " 61 ", " 0 ", " 55.313 ", "( 812.3 , 401.27 )",
      " 18.17525 "}},
    // inf / p is -inf for the negative slope; inf - inf is NaN.
    {"infinite height", [](RunData& d) { d.y = inf; },
     {" INF ", " NAN ", " 30 ", " 21.37 ", " 122 ", "-60.0064 ", " 55.313 ",
      "( 812.3 , 401.27 )", " 18.17525 "}},
    // x / (0 x cos) is +inf, so t minus it, times 3, is -inf.
    {"zero departure speed, infinite speed and huge vertex",
     [](RunData& d) { d.departureSpeed = 0; d.u = inf; d.vertexX = -inf; d.vertexY = 3e38f; },
     {" 1566.43 ", " 0 ", " 30 ", " 21.37 ", " INF ", "-60.0064 ", "-INF ", "(-INF , INF )",
      " 18.17525 "}},
    {"everything NaN",
     [](RunData& d) {
       for (float* f : {&d.x, &d.y, &d.p, &d.t, &d.u, &d.rangeWind, &d.crossWind,
                        &d.departureSpeed, &d.departureAngleDeg, &d.vertexX, &d.vertexY,
                        &d.ballisticCoefficient}) {
         *f = nan;
       }
     },
     {" NAN ", " NAN ", " NAN ", " NAN ", " NAN ", " NAN ", " NAN ", "( NAN , NAN )",
      " NAN "}},
};

TEST(PrintResults, FinalStatesThatAreNotFiniteHaveTexts) {
  constexpr std::string_view labels[] = {rangeLabel, heightLabel, departureLabel,
                                         timeLabel, speedLabel, terminalAngleLabel,
                                         deflectionLabel, vertexLabel, coefficientLabel};
  for (const FinalStateCase& c : finalStateCases) {
    SCOPED_TRACE(c.name);
    TestConsole t;
    RunData data = workedExample();
    c.adjust(data);
    printResultsOf(data, t.console);
    for (int r = 11; r <= 19; ++r) {
      EXPECT_EQ(t.row(r), panelRow(labelled(labels[r - 11], c.values[r - 11]))) << "row " << r;
    }
    EXPECT_TRUE(t.host.boxes.empty());
    EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  }
}

}  // namespace
}  // namespace fragtraj
