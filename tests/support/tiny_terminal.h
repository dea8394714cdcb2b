// A small model of a terminal for tests: replays the bytes a renderer sends
// and keeps the cells, colours and cursor they leave. It knows only what a
// renderer of the 80 x 25 grid may send, and records anything else as a fault.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fragtraj::testing {

struct TinyCell {
  char32_t character = ' ';
  std::string colours = "default";  // the SGR parameters in force when it was written
  friend bool operator==(const TinyCell&, const TinyCell&) = default;
};

class TinyTerminal {
 public:
  static constexpr int rows = 25, columns = 80;

  std::array<TinyCell, rows * columns> cells{};
  int cursorRow = 1, cursorColumn = 1;
  bool cursorVisible = true;
  int cursorStyle = 0;          // the DECSCUSR parameter last set
  std::vector<std::string> faults;  // what a renderer should never send

  const TinyCell& at(int row, int column) const { return cells[(row - 1) * columns + column - 1]; }

  void feed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) i = step(bytes, i);
  }

 private:
  std::string colours_ = "default";
  bool pendingWrap_ = false;  // a character went into column 80

  size_t step(std::string_view bytes, size_t i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == 0x1b) return escape(bytes, i);
    if (byte < 0x20 || byte == 0x7f) {
      faults.push_back("control byte " + std::to_string(byte));
      return i + 1;
    }
    char32_t character = byte;
    size_t length = 1;
    if (byte >= 0xf0) character = byte & 0x07, length = 4;
    else if (byte >= 0xe0) character = byte & 0x0f, length = 3;
    else if (byte >= 0xc0) character = byte & 0x1f, length = 2;
    for (size_t k = 1; k < length && i + k < bytes.size(); ++k)
      character = (character << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3f);
    print(character);
    return i + length;
  }

  void print(char32_t character) {
    if (pendingWrap_) faults.push_back("character written after column 80 without a move");
    cells[(cursorRow - 1) * columns + cursorColumn - 1] = TinyCell{character, colours_};
    if (cursorColumn == columns) pendingWrap_ = true;
    else ++cursorColumn;
  }

  size_t escape(std::string_view bytes, size_t i) {
    if (i + 1 >= bytes.size() || bytes[i + 1] != '[') {
      faults.push_back("escape without [");
      return i + 1;
    }
    size_t j = i + 2;
    std::string parameters;
    while (j < bytes.size() && ((bytes[j] >= '0' && bytes[j] <= '?') || bytes[j] == ' ')) parameters += bytes[j++];
    if (j >= bytes.size()) {
      faults.push_back("cut sequence");
      return j;
    }
    control(parameters, bytes[j]);
    return j + 1;
  }

  static std::vector<int> numbers(const std::string& parameters) {
    std::vector<int> values{0};
    for (char c : parameters) {
      if (c == ';') values.push_back(0);
      else if (c >= '0' && c <= '9') values.back() = values.back() * 10 + (c - '0');
    }
    return values;
  }

  void control(const std::string& parameters, char final) {
    pendingWrap_ = final == 'm' && pendingWrap_;  // colours do not move the cursor
    if (final == 'H') {
      const std::vector<int> at = numbers(parameters);
      cursorRow = at[0] == 0 ? 1 : at[0];  // an omitted or zero parameter means 1
      cursorColumn = at.size() > 1 && at[1] != 0 ? at[1] : 1;
      if (cursorRow < 1 || cursorRow > rows || cursorColumn < 1 || cursorColumn > columns)
        faults.push_back("move off the grid: " + parameters), cursorRow = 1, cursorColumn = 1;
    } else if (final == 'J' && parameters == "2") {
      cells.fill(TinyCell{' ', colours_});
    } else if (final == 'm') {
      // A leading reset is folded in: "0;37;40" and "37;40" after a reset look alike.
      const std::string colours = parameters.rfind("0;", 0) == 0 ? parameters.substr(2) : parameters;
      colours_ = colours.empty() || colours == "0" ? "default" : colours;
    } else if (final == 'h' && parameters == "?25") {
      cursorVisible = true;
    } else if (final == 'l' && parameters == "?25") {
      cursorVisible = false;
    } else if (final == 'q' && !parameters.empty() && parameters.back() == ' ') {
      cursorStyle = numbers(parameters.substr(0, parameters.size() - 1))[0];
    } else {
      faults.push_back("unknown sequence " + parameters + final);
    }
  }
};

}  // namespace fragtraj::testing
