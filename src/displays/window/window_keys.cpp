// The window's key mapping: physical keys to PC scan codes, text to code page 437.
#include "displays/window/window_keys.h"

#include <array>
#include <optional>

#include "displays/common/code_page_437.h"
#include "displays/common/key_decoder.h"

namespace fragtraj {

namespace {

// Turns an SDL key-down event into a key with its PC scan code, a stop request, or a verdict on
// the text event that may follow. translateKeyDown tries the stop keys, then function keys, cursor
// and editing keys, Alt combinations and last the control keys; a key that none of them claims
// comes back as none, and its character arrives through queueText. Nothing is kept between events:
// modifiers and Num Lock are read from the event itself.
KeyPress character(std::uint8_t code, std::uint8_t scanCode = 0) {
  return KeyPress{KeyPress::Kind::key, Key{code, scanCode}};
}
KeyPress ignored() { return KeyPress{KeyPress::Kind::ignored, Key{}}; }
// An extended key carries character 0 and is told apart by its scan code alone. Scan code 0 would
// leave a key of two zeros, so it becomes ignored; altKey counts on this for keys that
// mainBlockScanCode does not know.
KeyPress extended(std::uint8_t scanCode) {
  if (scanCode == 0) return ignored();
  return KeyPress{KeyPress::Kind::key, Key{0, scanCode}};
}
KeyPress stop() { return KeyPress{KeyPress::Kind::stop, Key{}}; }

// The PC keyboard's scan code of a main-block key, by its position; 0 for none.
std::uint8_t mainBlockScanCode(SDL_Scancode code) {
  // Indexed by letter, A first, while the values follow the rows of the PC keyboard: Q, W and E
  // give 0x10, 0x11 and 0x12.
  static constexpr std::array<std::uint8_t, 26> letters = {
      0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
      0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
  if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return letters[code - SDL_SCANCODE_A];
  // SDL numbers the digit row 1 to 9 and then 0, as the PC does, so 1 gives 0x02 and 0 gives 0x02
  // + 9 = 0x0B.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
    return static_cast<std::uint8_t>(0x02 + (code - SDL_SCANCODE_1));
  switch (code) {
    case SDL_SCANCODE_ESCAPE: return 0x01;
    case SDL_SCANCODE_MINUS: return 0x0C;
    case SDL_SCANCODE_EQUALS: return 0x0D;
    case SDL_SCANCODE_BACKSPACE: return 0x0E;
    case SDL_SCANCODE_TAB: return 0x0F;
    case SDL_SCANCODE_LEFTBRACKET: return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET: return 0x1B;
    case SDL_SCANCODE_RETURN: return 0x1C;
    case SDL_SCANCODE_SEMICOLON: return 0x27;
    case SDL_SCANCODE_APOSTROPHE: return 0x28;
    case SDL_SCANCODE_GRAVE: return 0x29;
    case SDL_SCANCODE_BACKSLASH: return 0x2B;
    case SDL_SCANCODE_COMMA: return 0x33;
    case SDL_SCANCODE_PERIOD: return 0x34;
    case SDL_SCANCODE_SLASH: return 0x35;
    default: return 0;
  }
}

// Cursor and editing keys: the scan code alone, with Ctrl, with Alt.
struct EditingKey {
  std::uint8_t plain, withCtrl, withAlt;
};

// The keypad is folded onto the cursor keys first, so one table serves both. With Num Lock on, a
// keypad digit finds no entry here and goes on to altKey or controlKey.
std::optional<EditingKey> editingKey(SDL_Scancode code, bool numLock) {
  // Without Num Lock the keypad is a second set of cursor keys.
  if (!numLock) {
    switch (code) {
      case SDL_SCANCODE_KP_7: code = SDL_SCANCODE_HOME; break;
      case SDL_SCANCODE_KP_8: code = SDL_SCANCODE_UP; break;
      case SDL_SCANCODE_KP_9: code = SDL_SCANCODE_PAGEUP; break;
      case SDL_SCANCODE_KP_4: code = SDL_SCANCODE_LEFT; break;
      case SDL_SCANCODE_KP_6: code = SDL_SCANCODE_RIGHT; break;
      case SDL_SCANCODE_KP_1: code = SDL_SCANCODE_END; break;
      case SDL_SCANCODE_KP_2: code = SDL_SCANCODE_DOWN; break;
      case SDL_SCANCODE_KP_3: code = SDL_SCANCODE_PAGEDOWN; break;
      case SDL_SCANCODE_KP_0: code = SDL_SCANCODE_INSERT; break;
      case SDL_SCANCODE_KP_PERIOD: code = SDL_SCANCODE_DELETE; break;
      default: break;
    }
  }
  switch (code) {
    case SDL_SCANCODE_HOME: return EditingKey{scan::home, 0x77, 0x97};
    case SDL_SCANCODE_UP: return EditingKey{scan::up, 0x8D, 0x98};
    case SDL_SCANCODE_PAGEUP: return EditingKey{scan::pageUp, 0x84, 0x99};
    case SDL_SCANCODE_LEFT: return EditingKey{scan::left, 0x73, 0x9B};
    case SDL_SCANCODE_RIGHT: return EditingKey{scan::right, 0x74, 0x9D};
    case SDL_SCANCODE_END: return EditingKey{scan::end, 0x75, 0x9F};
    case SDL_SCANCODE_DOWN: return EditingKey{scan::down, 0x91, 0xA0};
    case SDL_SCANCODE_PAGEDOWN: return EditingKey{scan::pageDown, 0x76, 0xA1};
    case SDL_SCANCODE_INSERT: return EditingKey{scan::insert, 0x92, 0xA2};
    case SDL_SCANCODE_DELETE: return EditingKey{scan::del, 0x93, 0xA3};
    default: return std::nullopt;
  }
}

// F1..F12 alone, with Shift, with Ctrl, with Alt.
KeyPress functionKey(int index, bool shift, bool ctrl, bool alt) {
  static constexpr std::array<std::uint8_t, 4> firstTen = {scan::f1, 0x54, 0x5E, 0x68};
  static constexpr std::array<std::uint8_t, 4> eleventh = {scan::f11, 0x87, 0x89, 0x8B};
  // Alt wins over Ctrl, and Ctrl over Shift. Ctrl+F3 is index 2 of variant 2: 0x5E + 2 = 0x60. F11
  // and F12 need a row of their own because their codes do not continue the first ten: Shift+F12
  // is 0x87 + 1 = 0x88.
  const int variant = alt ? 3 : ctrl ? 2 : shift ? 1 : 0;
  if (index < 10) return extended(static_cast<std::uint8_t>(firstTen[variant] + index));
  return extended(static_cast<std::uint8_t>(eleventh[variant] + (index - 10)));
}

KeyPress editing(const EditingKey& key, bool ctrl, bool alt) {
  if (alt) return extended(key.withAlt);
  if (ctrl) return extended(key.withCtrl);
  // Plain Delete is the one editing key with a character byte besides its scan code; with Ctrl or
  // Alt it is extended like the others.
  if (key.plain == scan::del) return character(deleteByte, scan::del);
  return extended(key.plain);
}

// Alt with a main-block key: the key's scan code, the digit row and Tab apart.
KeyPress altKey(SDL_Scancode code) {
  // 1 gives 0x78 and 0 gives 0x81, so minus and equals go on with 0x82 and 0x83.
  if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_0)
    return extended(static_cast<std::uint8_t>(0x78 + (code - SDL_SCANCODE_1)));
  switch (code) {
    case SDL_SCANCODE_MINUS: return extended(0x82);
    case SDL_SCANCODE_EQUALS: return extended(0x83);
    case SDL_SCANCODE_TAB: return extended(0xA5);
    case SDL_SCANCODE_SPACE: return character(' ');
    case SDL_SCANCODE_KP_ENTER: return extended(0xA6);
    default: return extended(mainBlockScanCode(code));
  }
}

KeyPress controlKey(const SDL_Keysym& keysym, bool ctrl) {
  switch (keysym.scancode) {
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER: return character(ctrl ? 10 : enterByte);
    case SDL_SCANCODE_BACKSPACE: return character(backspaceByte);
    case SDL_SCANCODE_TAB: return character(9);
    case SDL_SCANCODE_ESCAPE: return character(escapeByte);
    default: break;
  }
  // Ctrl with a letter follows the layout's letter, not the key's position.
  if (ctrl && keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
    return character(static_cast<std::uint8_t>(keysym.sym - SDLK_a + 1));
  // X still gives Ctrl+digit its digit as text: not a key typed here.
  return ctrl ? ignored() : KeyPress{};
}

}  // namespace

KeyPress translateKeyDown(const SDL_Keysym& keysym) {
  const SDL_Scancode code = keysym.scancode;
  const bool alt = (keysym.mod & KMOD_ALT) != 0;
  const bool ctrl = (keysym.mod & KMOD_CTRL) != 0;
  const bool shift = (keysym.mod & KMOD_SHIFT) != 0;
  // The stop keys come before the function keys, or Alt+F4 would become the key 0x68 + 3 = 0x6B.
  if (code == SDL_SCANCODE_F4 && alt) return stop();
  if (code == SDL_SCANCODE_PAUSE && ctrl) return stop();
  if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12)
    return functionKey(code - SDL_SCANCODE_F1, shift, ctrl, alt);
  // Editing keys go before the Alt test because they have Alt codes of their own; altKey would
  // find no scan code for them and ignore them.
  if (const auto key = editingKey(code, (keysym.mod & KMOD_NUM) != 0))
    return editing(*key, ctrl, alt);
  if (alt) return altKey(code);
  return controlKey(keysym, ctrl);
}

// The decoder lives for this one call, so a character's bytes must all be in the text; bytes that
// do not yet finish one queue nothing. Typed characters get scan code 0. utf8 must be
// zero-terminated and not null.
int queueText(const char* utf8, KeyQueue& keys) {
  Utf8Decoder decoder;
  int queued = 0;
  for (const char* byte = utf8; *byte != '\0'; ++byte) {
    const auto point = decoder.feed(static_cast<std::uint8_t>(*byte));
    if (!point) continue;
    if (const auto code = unicodeToCodePage437(*point))
      if (keys.push(Key{*code, 0})) ++queued;
  }
  return queued;
}

}  // namespace fragtraj
