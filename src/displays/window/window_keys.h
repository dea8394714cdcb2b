// SDL keyboard events turned into the console's Keys and stop requests.
// Knows no window and no queue state beyond what it is handed.
#pragma once

#include <SDL.h>

#include "console/key_queue.h"

namespace fragtraj {

struct KeyPress {
  // none: the key's text event, if any, gives the key. ignored: no key, and
  // its text is no key either (Ctrl or Alt with a key that means nothing here).
  enum class Kind { none, ignored, key, stop };
  Kind kind = Kind::none;
  Key key{};
};

// A key-down event: the keys that carry no text of their own (Enter, Backspace,
// Tab, Escape, Delete, Ctrl+letter, extended keys with PC scan codes, Alt+key)
// and the stop keys (Alt+F4, Ctrl+Break). Printable keys are left to the text
// event that follows them.
KeyPress translateKeyDown(const SDL_Keysym& keysym);

// The characters of a text event that code page 437 has; the rest are
// ignored. Returns how many keys the queue took (a full queue loses them).
int queueText(const char* utf8, KeyQueue& keys);

}  // namespace fragtraj
