// A display for tests: keys typed from a script, boxes answered from a
// script, time that passes only when the program pauses.
#pragma once

#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace fragtraj::testing {

class ScriptedHost : public ConsoleHost {
 public:
  // Keys waiting to be typed; each pause of the program lets as many in as the queue takes.
  std::deque<Key> script;
  // Answers for the boxes, in order; Yes when none is left.
  std::deque<BoxAnswer> answers;
  std::vector<MessageBoxRequest> boxes;  // every box shown
  // When the script is used up: end of input (a stop) or wait for ever.
  bool inputEndsWithScript = true;
  long long elapsedMs = 0;
  Console* console = nullptr;

  void type(std::string_view text) {
    for (char c : text) script.push_back(Key{static_cast<std::uint8_t>(c), 0});
  }
  void press(Key key) { script.push_back(key); }

  // Answers a posted box at once, as a display would once the user had.
  void boxChanged(Console& console) override {
    if (const auto open = console.boxes().open())
      console.boxes().answer(open->serial, showMessageBox(open->request, console));
  }

  virtual BoxAnswer showMessageBox(const MessageBoxRequest& box, Console&) {
    boxes.push_back(box);
    if (answers.empty()) return box.yesNo ? BoxAnswer::yes : BoxAnswer::ok;
    const BoxAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }

  void sleepFor(std::chrono::milliseconds duration) override {
    elapsedMs += duration.count();
    feedKeys();
  }

  bool inputEnded() const override { return inputEndsWithScript && script.empty(); }

  void feedKeys() {
    while (console && !script.empty() && console->keys().push(script.front())) script.pop_front();
  }
};

// A fresh console on a scripted display.
struct TestConsole {
  ScriptedHost host;
  Console console{host};
  TestConsole() { host.console = &console; }

  std::string row(int r) const {
    std::string text;
    for (int c = 1; c <= screenColumns; ++c) text += static_cast<char>(console.screen().at(r, c).character);
    return text;
  }
  // The row with its trailing spaces removed.
  std::string trimmedRow(int r) const {
    std::string text = row(r);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

}  // namespace fragtraj::testing
