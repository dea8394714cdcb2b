// Random key sequences typed into one entry after another, from a random
// place on the screen: the screen must always show the accepted text and
// nothing else, and the field must hold the check's value for that text.
#include <bit>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "console/console.h"
#include "base/entry_check.h"
#include "console/numeric_input.h"

namespace {

using fragtraj::Console;
using fragtraj::Key;
using fragtraj::TextScreen;

[[noreturn]] void fail(const char* what, const std::string& text) {
  std::fprintf(stderr, "read_number_fuzz: %s (accepted text %zu bytes: \"%s\")\n", what,
               text.size(), text.c_str());
  std::abort();
}

void require(bool holds, const char* what, const std::string& text) {
  if (!holds) fail(what, text);
}

// Keys arrive whenever the program pauses, as many as the queue takes; the
// input ends with the script.
class ScriptHost : public fragtraj::ConsoleHost {
 public:
  explicit ScriptHost(const std::vector<Key>& keys) : script(keys.begin(), keys.end()) {}
  std::deque<Key> script;
  Console* console = nullptr;

  void boxChanged(Console& console) override {
    if (!console.boxes().open()) return;
    std::fprintf(stderr, "read_number_fuzz: an entry showed a box\n");
    std::abort();
  }
  void sleepFor(std::chrono::milliseconds) override {
    while (!script.empty() && console->keys().push(script.front())) script.pop_front();
  }
  bool inputEnded() const override { return script.empty(); }
};

// The entry's rules told plainly over the same keys: what text stands when
// the entry ends, and whether it ended with Enter.
struct ExpectedEntry {
  std::string text;
  bool enter = false;
};

class KeyRules {
 public:
  explicit KeyRules(const std::vector<Key>& keys) : keys_(keys) {}

  ExpectedEntry nextEntry() {
    ExpectedEntry entry;
    std::size_t spaces = 0;
    for (;;) {
      int byte = 32;
      if (spaces > 0) {
        --spaces;
      } else {
        byte = nextCharacter();
        if (byte < 0) return entry;  // input ended: a stop
      }
      if (byte == 13) {
        entry.enter = true;
        return entry;
      }
      if (byte == 8) {
        if (!entry.text.empty()) entry.text.pop_back();
      } else if (byte == 9) {
        spaces = 8 - entry.text.size() % 8;
      } else if (byte == 7 || byte == 10 || byte == 11 || byte == 12 ||
                 (byte >= 28 && byte <= 31)) {
        continue;
      } else if (entry.text.size() < 255) {
        entry.text.push_back(static_cast<char>(byte));
      }
      while (!entry.text.empty() && !fragtraj::checkEntry(entry.text).accepted) {
        entry.text.pop_back();
      }
    }
  }

 private:
  int nextCharacter() {
    while (next_ < keys_.size()) {
      const Key key = keys_[next_++];
      if (!key.isExtended()) return key.character;
    }
    return -1;
  }

  const std::vector<Key>& keys_;
  std::size_t next_ = 0;
};

// 0xE0 introduces an extended key (the next byte its scan code); every
// other byte is the key with that character code.
std::vector<Key> keysOf(const std::uint8_t* data, std::size_t size) {
  std::vector<Key> keys;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == 0xE0 && i + 1 < size) {
      keys.push_back(Key{0, data[++i]});
    } else {
      keys.push_back(Key{data[i], 0});
    }
  }
  return keys;
}

// What the screen must be: the start screen with the accepted text written
// over it from the start cursor, and the line break when Enter ended it.
TextScreen expectedScreen(const TextScreen& start, const ExpectedEntry& entry,
                          bool visibleBefore) {
  TextScreen screen = start;
  for (const char byte : entry.text) fragtraj::writeText(screen, std::string_view(&byte, 1), false);
  if (entry.enter) fragtraj::writeText(screen, "", true);
  screen.cursorVisible = entry.enter ? visibleBefore : true;
  return screen;
}

void compareScreens(const TextScreen& shown, const TextScreen& expected, const std::string& text) {
  require(shown.cells == expected.cells, "the screen is not the accepted text", text);
  require(shown.cursorRow == expected.cursorRow, "cursor row", text);
  require(shown.cursorColumn == expected.cursorColumn, "cursor column", text);
  require(shown.lineBreakPending == expected.lineBreakPending, "owed line break", text);
  require(shown.cursorVisible == expected.cursorVisible, "cursor visibility", text);
}

}  // namespace

// Input: a start row, a start column, a byte of flags, then the keys.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::vector<Key> keys = keysOf(data + 3, size - 3);
  ScriptHost host(keys);
  Console console(host);
  host.console = &console;
  console.placeCursor(1 + data[0] % 25, 1 + data[1] % 80);
  if (data[2] & 1) console.writeText("P", false);  // a prompt: may end in column 80
  if (data[2] & 2) console.setCursorVisible(true);

  KeyRules rules(keys);
  for (int entries = 0; !console.stopRequested(); ++entries) {
    const TextScreen start = console.screen();
    const ExpectedEntry expected = rules.nextEntry();
    float target = -1.0f;
    fragtraj::readNumber(console, target);
    compareScreens(console.screen(), expectedScreen(start, expected, start.cursorVisible),
                   expected.text);
    const float value = fragtraj::checkEntry(expected.text).value;
    require(std::bit_cast<std::uint32_t>(target) == std::bit_cast<std::uint32_t>(value),
            "the field does not hold the check's value", expected.text);
    require(expected.enter != console.stopRequested(), "the entry ended otherwise", expected.text);
    if (!expected.enter) break;
    if (entries > 1000) break;
  }
  return 0;
}
