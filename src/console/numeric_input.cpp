// Numeric line input: the entry loop, its keys, and the redraw built on a copy.
// What counts as a number is checkEntry's; nothing here judges the text itself.
#include "console/numeric_input.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "base/entry_check.h"

namespace fragtraj {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t maximumTextLength = 255;
constexpr std::size_t tabWidth = 8;


struct EntryState {
  std::unique_ptr<CellGrid> startCopy;   // the screen as the entry found it, prompt included
  std::unique_ptr<TextScreen> workCopy;  // scratch screen on which a redraw is built
  int startRow = 1;
  int startColumn = 1;
  bool startLineBreakPending = false;
  std::string acceptedText;  // the text as last accepted; what the screen shows
  std::string workingText;   // the text being checked
  std::size_t pendingSpaces = 0;  // spaces still to be fed in for a Tab
  bool savedCursorVisible = false;
};

// Ctrl+Enter and the other control keys that do nothing in an entry.
bool isIgnoredControl(std::uint8_t byte) {
  return byte == 10 || byte == 11 || byte == 12 || (byte >= 28 && byte <= 31);
}

// Both copies are made before anything changes; either failing ends the program.
void beginEntry(Console& console, EntryState& entry) {
  const TextScreen& screen = console.screen();
  entry.startCopy.reset(new (std::nothrow) CellGrid(screen.cells));
  if (!entry.startCopy) console.faults().raiseCriticalFault(firstCopyOutOfMemory);
  entry.workCopy.reset(new (std::nothrow) TextScreen(screen));
  if (!entry.workCopy) console.faults().raiseCriticalFault(secondCopyOutOfMemory);
  try {
    // Reserved now, so that no keystroke needs memory.
    entry.acceptedText.reserve(maximumTextLength + 1);
    entry.workingText.reserve(maximumTextLength + 1);
  } catch (const std::bad_alloc&) {
    console.faults().raiseCriticalFault(otherOutOfMemory);
  }
  entry.startRow = screen.cursorRow;
  entry.startColumn = screen.cursorColumn;
  entry.startLineBreakPending = screen.lineBreakPending;
  entry.savedCursorVisible = screen.cursorVisible;
}

// Sets target to the text's value (0 when refused); true when accepted.
bool checkWorkingText(const EntryState& entry, float& target) {
  target = 0;
  const EntryCheck result = checkEntry(entry.workingText);
  if (result.accepted) target = result.value;
  return result.accepted;
}

// Writes workingText again over the screen as the entry found it, on the work
// copy, and puts the result back in one step: the display never sees half a line.
void redraw(Console& console, EntryState& entry) {
  TextScreen& work = *entry.workCopy;
  work = console.screen();  // colours, region and cursor visibility as they are now
  work.cells = *entry.startCopy;
  work.cursorRow = entry.startRow;
  work.cursorColumn = entry.startColumn;
  work.lineBreakPending = entry.startLineBreakPending;
  for (const char byte : entry.workingText) writeText(work, std::string_view(&byte, 1), false);
  console.replaceScreen(work);
}

// The next key's byte: a Tab's pending space, or the first one-character key
// from the queue, polled every 10 ms. None when the wait ends with a stop.
std::optional<std::uint8_t> nextKeyByte(Console& console, EntryState& entry) {
  if (entry.pendingSpaces > 0) {
    entry.pendingSpaces -= 1;
    return std::uint8_t{32};
  }
  for (;;) {
    if (console.keyWaitInterrupted()) return std::nullopt;
    const std::optional<Key> key = console.readKey();
    if (!key) {
      console.waitForKey(10ms);
      continue;
    }
    if (!key->isExtended()) return key->character;
    // Cursor keys, function keys and the like are passed over.
  }
}

// Every key but Enter. The caller checks the text again afterwards.
void actOnKey(Console& console, EntryState& entry, std::uint8_t byte) {
  if (byte == backspaceByte) {
    if (entry.workingText.empty()) return;
    entry.workingText.pop_back();
    redraw(console, entry);
  } else if (byte == tabByte) {
    entry.pendingSpaces = tabWidth - entry.acceptedText.size() % tabWidth;
  } else if (byte == bellByte) {  // Ctrl+G
    console.writeText("\a", false);  // a pause; the text and the cursor stay
  } else if (isIgnoredControl(byte)) {
    return;
  } else if (entry.acceptedText.size() < maximumTextLength) {
    entry.acceptedText.push_back(static_cast<char>(byte));
    console.writeText(std::string_view(&entry.acceptedText.back(), 1), false);  // the echo
    entry.workingText = entry.acceptedText;
  }
}

}  // namespace

void readNumber(Console& console, float& target) {
  EntryState entry;
  beginEntry(console, entry);
  console.setCursorVisible(true);  // the blinking cursor marks the insertion point
  target = 0;
  for (;;) {
    // A refused text loses its last byte until what is left passes; the
    // empty text always passes.
    while (!checkWorkingText(entry, target) && !entry.workingText.empty()) {
      entry.workingText.pop_back();
      redraw(console, entry);
    }
    entry.acceptedText = entry.workingText;
    const std::optional<std::uint8_t> byte = nextKeyByte(console, entry);
    if (!byte) return;  // a stop: the program ends, with no line break
    if (*byte == enterByte) break;
    actOnKey(console, entry, *byte);
  }
  // One line break, also when the text ended in column 80 and owes one.
  console.writeText("", true);
  console.setCursorVisible(entry.savedCursorVisible);
}

}  // namespace fragtraj
