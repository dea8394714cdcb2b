// The window's key mapping: character codes, PC scan codes of the extended
// keys, the stop keys, and which key events leave their key to the text event.
#include "displays/window/window_keys.h"

#include <gtest/gtest.h>

namespace fragtraj {
namespace {

// A key without a character, such as an arrow or F1, needs only its scan code: its key code is
// then the scan code with SDL's mask bit set. Letters, digits and Enter must pass their own key
// code, or the case would hold a masked scan code instead of the character.
SDL_Keysym keysym(SDL_Scancode code, SDL_Keycode sym = SDLK_UNKNOWN, Uint16 mod = KMOD_NONE) {
  SDL_Keysym k{};
  k.scancode = code;
  k.sym = sym == SDLK_UNKNOWN ? SDL_SCANCODE_TO_KEYCODE(code) : sym;
  k.mod = mod;
  return k;
}

// The name appears only in failure messages. A Key is written as character first, scan code
// second.
struct Case {
  const char* name;
  SDL_Keysym keysym;
  Key key;
};

// Ctrl with a letter gives the letter's place in the alphabet, 1 for A and 26 for Z, with either
// Ctrl key and whether or not Shift is down. Delete is the one row here with both a character,
// 127, and a scan code.
TEST(WindowKeys, KeysWithACharacterCode) {
  const Case cases[] = {
      {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Key{13, 0}},
      {"keypad Enter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Key{13, 0}},
      {"Ctrl+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL), Key{10, 0}},
      {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Key{8, 0}},
      {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), Key{9, 0}},
      {"Escape", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Key{27, 0}},
      {"Delete", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE), Key{127, 0x53}},
      {"Ctrl+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Key{1, 0}},
      {"Ctrl+Shift+Z", keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL | KMOD_LSHIFT), Key{26, 0}},
      // The layout's letter counts: the key in Q's place types A on a French keyboard.
      {"Ctrl+A, French layout", keysym(SDL_SCANCODE_Q, SDLK_a, KMOD_LCTRL), Key{1, 0}},
  };
  for (const Case& c : cases) {
    const KeyPress press = translateKeyDown(c.keysym);
    EXPECT_EQ(press.kind, KeyPress::Kind::key) << c.name;
    EXPECT_EQ(press.key, c.key) << c.name;
  }
}

// The character is 0 in each row, so the scan code alone tells these keys apart. A modifier
// selects another code for the same key: F1 is 0x3B, with Shift 0x54, with Alt 0x68. F11 and F12
// do not continue the run that ends with F10 at 0x44.
TEST(WindowKeys, ExtendedKeysCarryTheirPcScanCodes) {
  const Case cases[] = {
      {"Up", keysym(SDL_SCANCODE_UP), Key{0, 0x48}},
      {"Down", keysym(SDL_SCANCODE_DOWN), Key{0, 0x50}},
      {"Left", keysym(SDL_SCANCODE_LEFT), Key{0, 0x4B}},
      {"Right", keysym(SDL_SCANCODE_RIGHT), Key{0, 0x4D}},
      {"Home", keysym(SDL_SCANCODE_HOME), Key{0, 0x47}},
      {"End", keysym(SDL_SCANCODE_END), Key{0, 0x4F}},
      {"Page Up", keysym(SDL_SCANCODE_PAGEUP), Key{0, 0x49}},
      {"Page Down", keysym(SDL_SCANCODE_PAGEDOWN), Key{0, 0x51}},
      {"Insert", keysym(SDL_SCANCODE_INSERT), Key{0, 0x52}},
      {"F1", keysym(SDL_SCANCODE_F1), Key{0, 0x3B}},
      {"F4", keysym(SDL_SCANCODE_F4), Key{0, 0x3E}},
      {"F10", keysym(SDL_SCANCODE_F10), Key{0, 0x44}},
      {"F11", keysym(SDL_SCANCODE_F11), Key{0, 0x85}},
      {"F12", keysym(SDL_SCANCODE_F12), Key{0, 0x86}},
      {"Shift+F1", keysym(SDL_SCANCODE_F1, SDLK_UNKNOWN, KMOD_LSHIFT), Key{0, 0x54}},
      {"Ctrl+F10", keysym(SDL_SCANCODE_F10, SDLK_UNKNOWN, KMOD_LCTRL), Key{0, 0x67}},
      {"Alt+F1", keysym(SDL_SCANCODE_F1, SDLK_UNKNOWN, KMOD_LALT), Key{0, 0x68}},
      {"Alt+F12", keysym(SDL_SCANCODE_F12, SDLK_UNKNOWN, KMOD_LALT), Key{0, 0x8C}},
      {"Ctrl+Left", keysym(SDL_SCANCODE_LEFT, SDLK_UNKNOWN, KMOD_LCTRL), Key{0, 0x73}},
      {"Alt+Home", keysym(SDL_SCANCODE_HOME, SDLK_UNKNOWN, KMOD_RALT), Key{0, 0x97}},
      {"Alt+A", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LALT), Key{0, 0x1E}},
      {"Alt+X", keysym(SDL_SCANCODE_X, SDLK_x, KMOD_LALT), Key{0, 0x2D}},
      {"Alt+1", keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LALT), Key{0, 0x78}},
      {"Alt+0", keysym(SDL_SCANCODE_0, SDLK_0, KMOD_LALT), Key{0, 0x81}},
      {"Alt+Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Key{0, 0x1C}},
      {"keypad 8 without Num Lock", keysym(SDL_SCANCODE_KP_8), Key{0, 0x48}},
      {"keypad 0 without Num Lock", keysym(SDL_SCANCODE_KP_0), Key{0, 0x52}},
  };
  for (const Case& c : cases) {
    const KeyPress press = translateKeyDown(c.keysym);
    EXPECT_EQ(press.kind, KeyPress::Kind::key) << c.name;
    EXPECT_EQ(press.key, c.key) << c.name;
    EXPECT_TRUE(press.key.isExtended()) << c.name;
  }
}

// Alt+F4 has to be caught ahead of the codes that Alt gives the other function keys, such as 0x68
// for Alt+F1.
TEST(WindowKeys, AltF4AndCtrlBreakRequestAStop) {
  EXPECT_EQ(translateKeyDown(keysym(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)).kind, KeyPress::Kind::stop);
  EXPECT_EQ(translateKeyDown(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL)).kind,
            KeyPress::Kind::stop);
  EXPECT_NE(translateKeyDown(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE)).kind, KeyPress::Kind::stop);
}

// If the key event queued a letter too, it would arrive twice, once from here and once as text.
// Keypad 8 belongs here only with Num Lock on; without it the same key is Up.
TEST(WindowKeys, PrintableKeysAndModifiersAloneQueueNothingOnKeyDown) {
  // Printable keys come as text events; a modifier alone is no key at all.
  const SDL_Keysym none[] = {
      keysym(SDL_SCANCODE_A, SDLK_a), keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT),
      keysym(SDL_SCANCODE_PERIOD, SDLK_PERIOD), keysym(SDL_SCANCODE_SPACE, SDLK_SPACE),
      keysym(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT),
      keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE)};
  for (const SDL_Keysym& k : none)
    EXPECT_EQ(translateKeyDown(k).kind, KeyPress::Kind::none) << SDL_GetScancodeName(k.scancode);
  // Ctrl or Alt with a key that means nothing here: no key, and its text is dropped.
  const SDL_Keysym ignored[] = {
      keysym(SDL_SCANCODE_1, SDLK_1, KMOD_LCTRL), keysym(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
      keysym(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)};
  // The two kinds must stay distinct: none leaves the key to its text event, while ignored also
  // discards that text. Ctrl+1 would otherwise type a 1.
  for (const SDL_Keysym& k : ignored)
    EXPECT_EQ(translateKeyDown(k).kind, KeyPress::Kind::ignored) << SDL_GetScancodeName(k.scancode);
}

TEST(WindowKeys, TextIsQueuedInCodePage437AndWhatItLacksIsIgnored) {
  KeyQueue keys;
  // The result counts queued keys, not bytes or characters: eight bytes hold four characters, and
  // three are queued. The euro sign leaves no placeholder, so one half follows e acute directly.
  EXPECT_EQ(queueText("a\xC3\xA9\xE2\x82\xAC\xC2\xBD", keys), 3);  // a, e acute, euro sign, one half
  EXPECT_EQ(keys.pop(), (Key{'a', 0}));
  EXPECT_EQ(keys.pop(), (Key{0x82, 0}));
  EXPECT_EQ(keys.pop(), (Key{0xAB, 0}));
  EXPECT_TRUE(keys.empty());
}

TEST(WindowKeys, TextBeyondAFullQueueIsLost) {
  KeyQueue keys;
  // The queue holds 15 keys, so of these 20 characters the last five are dropped and the oldest
  // keep their places.
  EXPECT_EQ(queueText("0123456789abcdefghij", keys), 15);
  for (char expected : std::string_view("0123456789abcde")) EXPECT_EQ(keys.pop()->character, expected);
  EXPECT_TRUE(keys.empty());
}

TEST(WindowKeys, BrokenUtf8IsSkippedWithoutReadingPastTheEnd) {
  KeyQueue keys;
  // A lead byte that promises one more byte, with only the terminating zero after it: the decoder
  // must not step over that zero.
  EXPECT_EQ(queueText("\xC3", keys), 0);
  // 0xFF cannot occur in UTF-8 and is skipped by itself, so the x behind it survives. The last two
  // bytes begin a three-byte character that never ends and yield nothing.
  EXPECT_EQ(queueText("\xFFx\xE2\x82", keys), 1);
  EXPECT_EQ(keys.pop(), (Key{'x', 0}));
}

}  // namespace
}  // namespace fragtraj
