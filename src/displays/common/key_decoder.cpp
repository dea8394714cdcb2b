// The shared decoder of pipe and terminal input.
#include "displays/common/key_decoder.h"

namespace fragtraj {

namespace {

Key extended(std::uint8_t scanCode) { return Key{0, scanCode}; }

// ESC [ n ~ : editing and function keys.
Key tildeKey(int parameter) {
  switch (parameter) {
    case 1: case 7: return extended(scan::home);
    case 2: return extended(scan::insert);
    case 3: return Key{deleteByte, scan::del};
    case 4: case 8: return extended(scan::end);
    case 5: return extended(scan::pageUp);
    case 6: return extended(scan::pageDown);
    case 11: case 12: case 13: case 14: case 15:
      // The numbers skip 16, hence two ranges: 15 gives F5 as 0x3B + 4 = 0x3F, and 17 gives F6 as
      // 0x3B + 5 = 0x40.
      return extended(static_cast<std::uint8_t>(scan::f1 + parameter - 11));
    case 17: case 18: case 19: case 20: case 21:
      return extended(static_cast<std::uint8_t>(scan::f1 + 5 + parameter - 17));
    case 23: return extended(scan::f11);
    case 24: return extended(scan::f12);
    default: return extended(scan::unknown);
  }
}

// ESC [ letter or ESC O letter: cursor keys, Home, End, F1 to F4.
Key letterKey(std::uint8_t letter) {
  switch (letter) {
    case 'A': return extended(scan::up);
    case 'B': return extended(scan::down);
    case 'C': return extended(scan::right);
    case 'D': return extended(scan::left);
    case 'H': return extended(scan::home);
    case 'F': return extended(scan::end);
    case 'P': case 'Q': case 'R': case 'S':
      return extended(static_cast<std::uint8_t>(scan::f1 + letter - 'P'));
    default: return extended(scan::unknown);
  }
}

bool isParameterByte(std::uint8_t byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isFinalByte(std::uint8_t byte) { return byte >= 0x40 && byte <= 0x7E; }

}  // namespace

DecodedKeys KeyDecoder::feed(std::uint8_t byte) {
  DecodedKeys out;
  switch (state_) {
    case State::ground:
      ground(byte, out);
      break;
    case State::afterEscape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::controlSequence : State::singleShift;
        parameter_ = 0;
        parameterCount_ = 0;
        break;
      }
      // An Escape that opens no sequence is a key of its own. The state returns to ground first,
      // because the byte may be another Escape, which ground() turns into afterEscape again.
      out.add(Key{escapeByte, 0});
      state_ = State::ground;
      ground(byte, out);
      break;
    case State::controlSequence:
    case State::singleShift:
      // Digits stop counting once parameter_ reaches 1000, so it never exceeds 9999 however long
      // the input runs. In ESC [ 3 ; 5 ~ the 3 is kept and the 5 ignored, which leaves plain
      // Delete.
      if (isParameterByte(byte)) {
        // Only the first parameter names the key; modifiers after ';' are dropped.
        if (byte >= '0' && byte <= '9' && parameterCount_ == 0 && parameter_ < 1000)
          parameter_ = parameter_ * 10 + (byte - '0');
        if (byte == ';') parameterCount_ = 1;
        break;
      }
      if (isFinalByte(byte)) {
        finishSequence(byte, out);
        break;
      }
      // A broken sequence: it was some key, and this byte is one of its own.
      out.add(extended(scan::unknown));
      state_ = State::ground;
      ground(byte, out);
      break;
  }
  return out;
}

DecodedKeys KeyDecoder::flush() {
  DecodedKeys out;
  if (state_ == State::afterEscape) out.add(Key{escapeByte, 0});
  if (state_ == State::controlSequence || state_ == State::singleShift)
    out.add(extended(scan::unknown));
  // afterCarriageReturn_ is left alone, so a line feed that arrives after a flush still joins the
  // carriage return before it.
  state_ = State::ground;
  return out;
}

void KeyDecoder::ground(std::uint8_t byte, DecodedKeys& out) {
  // Worked out before the flag is overwritten in the next statement. CR LF LF gives two Enters:
  // the first LF is swallowed and clears the flag, the second counts.
  const bool lineFeedAfterReturn = byte == '\n' && afterCarriageReturn_;
  afterCarriageReturn_ = byte == '\r';
  if (lineFeedAfterReturn) return;
  if (byte == escapeByte) {
    state_ = State::afterEscape;
    return;
  }
  if (byte == '\r' || byte == '\n') {
    out.add(Key{enterByte, 0});
    return;
  }
  if (byte == deleteByte && byte127IsBackspace_) {
    out.add(Key{backspaceByte, 0});
    return;
  }
  out.add(Key{byte, 0});
}

void KeyDecoder::finishSequence(std::uint8_t finalByte, DecodedKeys& out) {
  // Reads state_, so it must come before the reset to ground. Only ESC [ uses the number; after
  // ESC O a '~' goes to letterKey and becomes the unknown key. Letters ignore parameter_, so ESC [
  // 1 ; 5 A is plain Up.
  const bool tilde = state_ == State::controlSequence && finalByte == '~';
  out.add(tilde ? tildeKey(parameter_) : letterKey(finalByte));
  state_ = State::ground;
}

}  // namespace fragtraj
