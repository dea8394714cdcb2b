// Tests of the framed panel: where each piece lands, the rounding of its
// numbers, the odd widths and heights. Expected cells come from the figures of each case.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "screens/panel.h"
#include "support/scripted_host.h"

namespace fragtraj {
namespace {

using testing::TestConsole;

constexpr std::uint8_t junkCharacter = '.';
constexpr std::uint8_t junkAttribute = 0x1E;  // yellow on blue: nothing the panel writes

// Every cell holds junk, so a test sees which cells the panel wrote.
void fillWithJunk(Console& console) {
  for (Cell& cell : console.screen().cells) cell = Cell{junkCharacter, junkAttribute};
}

// A panel's arguments and the cells it must cover, written out as figures.
struct PanelCase {
  std::string_view name;
  float foreground, background, top, left, bottom, right;
  std::string_view title;
  std::uint8_t attribute;
  int titleRow, topRow, firstSideRow, lastSideRow, bottomRow;
  int leftColumn, rightColumn;  // the frame's outer columns
};

Cell expectedCell(const PanelCase& c, int row, int column) {
  const auto cell = [&](unsigned char ch) { return Cell{ch, c.attribute}; };
  const bool inFrame = column >= c.leftColumn && column <= c.rightColumn;
  const bool atSide = column == c.leftColumn || column == c.rightColumn;
  const auto edge = [&](unsigned char leftCorner, unsigned char rightCorner) {
    if (column == c.leftColumn) return cell(leftCorner);
    return cell(column == c.rightColumn ? rightCorner : 0xCD);
  };
  // Later pieces overwrite earlier ones, so they are looked at first.
  if (row == c.bottomRow && inFrame) return edge(0xC8, 0xBC);
  if (row >= c.firstSideRow && row <= c.lastSideRow && inFrame) return cell(atSide ? 0xBA : ' ');
  if (row == c.topRow && inFrame) return edge(0xC9, 0xBB);
  const int titleIndex = column - c.leftColumn;
  if (row == c.titleRow && titleIndex >= 0 && titleIndex < static_cast<int>(c.title.size())) {
    return cell(static_cast<unsigned char>(c.title[static_cast<std::size_t>(titleIndex)]));
  }
  return Cell{junkCharacter, junkAttribute};
}

// firstSideRow > lastSideRow means no side rows.
const PanelCase panelCases[] = {
    {"initial data panel", 7, 0, 3, 10, 21, 70, "INITIAL DATA", 7, 2, 3, 4, 21, 22, 10, 71},
    {"results panel", 7, 0, 6, 20, 22, 72, "RESULTS:", 7, 5, 6, 7, 22, 23, 20, 73},
    {"right equal to left: corners touch", 7, 0, 3, 10, 5, 10, "T", 7, 2, 3, 4, 5, 6, 10, 11},
    {"bottom equal to top: no side rows", 7, 0, 8, 5, 8, 15, "FLAT", 7, 7, 8, 1, 0, 9, 5, 16},
    {"title longer than the frame is printed whole", 7, 0, 12, 30, 13, 34,
     "A TITLE LONGER THAN ITS FRAME", 7, 11, 12, 13, 13, 14, 30, 35},
    {"negative width: only the two ends", 7, 0, 3, 10, 4, 5, "N", 7, 2, 3, 4, 4, 5, 10, 11},
    // Halves go to the even number: colour 6.5 is 6, column 10.5 is 10, width
    // 13 - 10.5 = 2.5 is 2. The counter runs 4, then 5 exceeds 4.5; the bottom
    // edge is on row 4.5 + 1 = 5.5, that is 6, so row 5 is not written.
    {"numbers rounded halves to even", 6.5f, 0.5f, 3, 10.5f, 4.5f, 13, "R", 6, 2, 3, 4, 4, 6, 10,
     13},
};

TEST(DrawPanel, CoversExactlyItsCells) {
  for (const PanelCase& c : panelCases) {
    SCOPED_TRACE(c.name);
    TestConsole t;
    fillWithJunk(t.console);
    drawPanel(t.console, c.foreground, c.background, c.top, c.left, c.bottom, c.right, c.title);
    for (int row = 1; row <= screenRows; ++row) {
      for (int column = 1; column <= screenColumns; ++column) {
        const Cell want = expectedCell(c, row, column);
        const Cell got = t.console.screen().at(row, column);
        ASSERT_EQ(got, want) << "row " << row << ", column " << column << ": got byte "
                             << int{got.character} << " attribute " << int{got.attribute};
      }
    }
    EXPECT_TRUE(t.host.boxes.empty());
  }
}

TEST(DrawPanel, ColoursStaySetForWhatFollows) {
  TestConsole t;
  t.console.setColours(14, 1);
  const float foreground = 7, background = 0, top = 6, left = 20, bottom = 22, right = 72;
  drawPanel(t.console, foreground, background, top, left, bottom, right, "RESULTS:");
  EXPECT_EQ(t.console.screen().currentForeground, 7);
  EXPECT_EQ(t.console.screen().currentBackground, 0);
  // The bottom edge is not ended: the cursor stands right after its corner.
  EXPECT_EQ(t.console.screen().cursorRow, 23);
  EXPECT_EQ(t.console.screen().cursorColumn, 74);
}

TEST(DrawPanel, EdgePastColumnEightyMovesToTheNextLine) {
  TestConsole t;
  fillWithJunk(t.console);
  // w = 25: each edge is 27 characters, which from column 60 would pass column 80.
  const float foreground = 7, background = 0, top = 3, left = 60, bottom = 3, right = 85;
  drawPanel(t.console, foreground, background, top, left, bottom, right, "T");
  const std::string edgeFill(25, '\xCD');
  const auto text = [&](int row, int first, std::size_t length) {
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
      s += static_cast<char>(t.console.screen().at(row, first + static_cast<int>(i)).character);
    }
    return s;
  };
  EXPECT_EQ(text(2, 60, 2), "T.");
  EXPECT_EQ(t.trimmedRow(3), std::string(80, '.'));  // the top edge left its row
  EXPECT_EQ(text(4, 1, 28), "\xC9" + edgeFill + "\xBB.");
  EXPECT_EQ(text(5, 1, 28), "\xC8" + edgeFill + "\xBC.");  // placed on row 4, moved to 5
}

TEST(DrawPanel, RowOffTheScreenIsReportedAndTheRestDrawn) {
  TestConsole t;
  // The title's row is 0: placing the cursor there is fault 5.
  const float foreground = 7, background = 0, top = 1, left = 10, bottom = 2, right = 12;
  drawPanel(t.console, foreground, background, top, left, bottom, right, "T");
  ASSERT_EQ(t.host.boxes.size(), 1u);
  EXPECT_NE(t.host.boxes[0].message.find("Illegal function call"), std::string::npos);
  EXPECT_EQ(t.console.faults().pendingFault(), 0u);
  EXPECT_EQ(t.row(1).substr(9, 4), "\xC9\xCD\xCD\xBB");
  EXPECT_EQ(t.row(2).substr(9, 4), "\xBA  \xBA");
  EXPECT_EQ(t.row(3).substr(9, 4), "\xC8\xCD\xCD\xBC");
}

}  // namespace
}  // namespace fragtraj
