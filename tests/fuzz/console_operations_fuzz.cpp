// Random calls of the console operations against the screen's invariants:
// cursor and region in range, 2000 cells, a refused call changes nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace {

// Aborts instead of using assert, which NDEBUG removes. The fuzzer reports the abort as a crash
// and keeps the input.
void check(bool condition) {
  if (!condition) std::abort();
}

// Takes the user's place: an open box is answered yes as soon as the console reports the change,
// and sleeps return at once, so no input waits for a person or a clock.
class SilentHost : public fragtraj::ConsoleHost {
 public:
  void boxChanged(fragtraj::Console& console) override {
    if (const auto open = console.boxes().open())
      console.boxes().answer(open->serial, fragtraj::BoxAnswer::yes);
  }
  void sleepFor(std::chrono::milliseconds) override {}
};

void checkInvariants(const fragtraj::TextScreen& s) {
  check(s.cells.size() == 2000);
  check(s.regionTop >= 1 && s.regionTop <= s.regionBottom && s.regionBottom <= 25);
  check(s.cursorColumn >= 1 && s.cursorColumn <= 80);
  // Row 25 is allowed even when the region ends above it; any other row must lie inside the
  // region.
  check(s.cursorRow == 25 || (s.cursorRow >= s.regionTop && s.cursorRow <= s.regionBottom));
  check(!s.lineBreakPending || s.cursorColumn == 80);
  check(s.currentForeground >= 0 && s.currentForeground <= 31);
  check(s.currentBackground >= 0 && s.currentBackground <= 7);
}

// Past its end the input reads as zeros, so a call cut short still gets arguments.
struct Reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  bool more() const { return at < size; }
  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  int small() { return static_cast<int>(byte()) - 20; }  // reaches past both ends
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SilentHost host;
  fragtraj::Console console(host);
  Reader in{data, size};
  while (in.more()) {
    const fragtraj::TextScreen before = console.screen();
    switch (in.byte() % 6) {
      case 0: {
        // Up to 99 characters, so a text can be longer than a row of 80.
        std::string text(in.byte() % 100, '\0');
        for (char& c : text) {
          const std::uint8_t b = in.byte();
          // A byte of 39 gives a bell (39 % 32 = 7), while 40 gives 'o' (40 % 26 = 14).
          c = static_cast<char>(b % 32 == 7 ? 7 : 'a' + b % 26);  // now and then a bell
        }
        console.writeText(text, in.byte() & 1);
        break;
      }
      case 1: console.placeCursor(in.small() + 10, in.small() * 2); break;
      case 2: console.fitText(in.small() * 3); break;
      case 3: console.clearScreen(); break;
      case 4: console.newLine(); break;
      case 5: console.setColours(in.small(), in.small()); break;
    }
    if (console.faults().pendingFault() != 0) {
      // A refused call leaves the screen as it was.
      check(console.screen().cursorRow == before.cursorRow);
      check(console.screen().cursorColumn == before.cursorColumn);
      check(console.screen().currentForeground == before.currentForeground);
      // Clears the fault, so that the next round's test sees its own call's fault and not this
      // one.
      console.faults().afterStatement(1);  // answered Yes
    }
    checkInvariants(console.screen());
  }
  return 0;
}
