// The terminal display: raw mode, the frame loop on the main thread, keys from
// standard input, boxes drawn over the screen. All its state is in one object.
#include "platform/terminal_display.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "platform/terminal_box.h"
#include "platform/terminal_input.h"
#include "platform/terminal_mode.h"
#include "platform/terminal_render.h"

namespace fragtraj {

using namespace std::chrono_literals;

namespace {

constexpr auto frameInterval = std::chrono::microseconds(16667);  // 60 frames a second
constexpr int sequenceWaitMs = 100;  // a lone Escape is known after this much quiet

// The box handed from the program's thread to the display side.
struct BoxSlot {
  std::mutex mutex;
  std::condition_variable answered;
  std::optional<MessageBoxRequest> request;  // shown while set
  std::optional<BoxAnswer> answer;           // set by the display side
  unsigned serial = 0;                       // grows with every change of request
};

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(int inputFd, int outputFd, int wakeRead, int wakeWrite, ColourMode mode)
      : inputFd_(inputFd), outputFd_(outputFd), wakeRead_(wakeRead), wakeWrite_(wakeWrite),
        renderer_(mode) {}
  ~TerminalDisplay() override {
    leaveTerminalMode();
    ::close(wakeRead_);
    ::close(wakeWrite_);
  }

  void run(Console& console, std::atomic<bool>& programEnded) override;
  void close(Console&) override { leaveTerminalMode(); }
  void wake() override { poke(); }
  void resized() override {
    resized_.store(true);
    poke();
  }
  void frameReady() override { poke(); }
  void sleepFor(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
  BoxAnswer showMessageBox(const MessageBoxRequest& box, Console& console) override;

 private:
  // One turn of the display loop: wait for a byte, a wake or the next frame time.
  void step(Console& console);
  // Any thread: makes the display loop look again. One byte at a time is enough.
  void poke();
  void drainWakes();
  void readInput(Console& console);
  void deliver(Console& console, const TerminalInput& input);
  void takeBoxChange();
  void answerBox(BoxAnswer answer);
  void measure();
  void draw(Console& console);
  void send(const std::string& bytes, Console& console);
  int pollTimeout(bool drawPending) const;

  int inputFd_, outputFd_;
  int wakeRead_, wakeWrite_;  // a pipe that wakes the loop from other threads
  std::atomic<bool> wakePending_{false};
  std::atomic<bool> resized_{true};  // the first frame measures the terminal

  // Display side only.
  TerminalRenderer renderer_;
  TerminalKeyReader reader_;
  bool inputOpen_ = true;     // false once the terminal has hung up
  bool outputOpen_ = true;    // false once a write has failed
  bool picturePending_ = true;  // something to draw when the frame interval allows
  int columns_ = screenColumns, rows_ = screenRows;
  bool tooSmall_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
  std::chrono::steady_clock::time_point lastByte_{};
  std::optional<MessageBoxRequest> box_;  // the box on show
  unsigned boxSerial_ = 0;
  int boxSelected_ = 0;
  std::string out_;

  BoxSlot slot_;
};

void TerminalDisplay::poke() {
  if (wakePending_.exchange(true)) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(wakeWrite_, &byte, 1);
}

void TerminalDisplay::drainWakes() {
  char bytes[64];
  while (read(wakeRead_, bytes, sizeof bytes) > 0) {
  }
  // After draining: a poke from now on writes a byte anew. One that came
  // between the two is seen all the same, as the loop looks at everything next.
  wakePending_.store(false);
}

int TerminalDisplay::pollTimeout(bool drawPending) const {
  int timeout = -1;  // nothing to do: sleep until a byte or a wake comes
  if (drawPending) {
    const auto left = lastDraw_ + frameInterval - std::chrono::steady_clock::now();
    timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    if (timeout < 0) timeout = 0;
  }
  if (reader_.waiting()) {
    const auto left = lastByte_ + std::chrono::milliseconds(sequenceWaitMs) - std::chrono::steady_clock::now();
    int wait = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    if (wait < 0) wait = 0;
    if (timeout < 0 || wait < timeout) timeout = wait;
  }
  return timeout;
}

void TerminalDisplay::run(Console& console, std::atomic<bool>& programEnded) {
  try {
    while (!programEnded.load()) step(console);
  } catch (const std::exception&) {
    // The display cannot go on: the program is asked to stop and its end awaited,
    // so that main unwinds as on any other way out and the terminal is restored.
    console.requestStop();
    programEnded.wait(false);
  }
}

void TerminalDisplay::step(Console& console) {
  pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {inputOpen_ ? inputFd_ : -1, POLLIN, 0}};
  const int ready = poll(fds, 2, pollTimeout(picturePending_));
  if (ready < 0 && errno != EINTR && errno != ENOMEM) throw std::system_error(errno, std::generic_category());
  if (ready > 0 && (fds[0].revents & POLLIN)) {
    drainWakes();
    picturePending_ = true;  // a new frame, a box, a resize or the end
  }
  if (ready > 0 && fds[1].revents != 0) readInput(console);
  const auto now = std::chrono::steady_clock::now();
  if (reader_.waiting() && now - lastByte_ >= std::chrono::milliseconds(sequenceWaitMs)) {
    TerminalInput input;
    reader_.flush(input);  // a lone Escape, or a sequence that was never finished
    deliver(console, input);
  }
  takeBoxChange();
  if (picturePending_ && now >= lastDraw_ + frameInterval) draw(console);
}

void TerminalDisplay::readInput(Console& console) {
  unsigned char bytes[4096];
  const ssize_t count = read(inputFd_, bytes, sizeof bytes);
  if (count < 0 && (errno == EINTR || errno == EAGAIN)) return;
  if (count <= 0) {
    // The terminal hung up: nothing more can be typed, so the program is asked to stop.
    inputOpen_ = false;
    console.requestStop();
    poke();
    return;
  }
  lastByte_ = std::chrono::steady_clock::now();
  TerminalInput input;
  for (ssize_t i = 0; i < count; ++i) reader_.feed(bytes[i], input);
  deliver(console, input);
}

void TerminalDisplay::deliver(Console& console, const TerminalInput& input) {
  if (input.stopRequested) console.requestStop();
  for (const Key& key : input.keys) {
    takeBoxChange();
    if (!box_) {
      console.keys().push(key);  // a key typed while 15 wait is lost, as on a keyboard
      continue;
    }
    const BoxKeyResult result = boxKey(*box_, boxSelected_, key);
    if (result.selected != boxSelected_) {
      boxSelected_ = result.selected;
      picturePending_ = true;
    }
    if (result.answer) answerBox(*result.answer);
  }
}

void TerminalDisplay::takeBoxChange() {
  std::lock_guard lock(slot_.mutex);
  if (slot_.serial == boxSerial_) return;
  boxSerial_ = slot_.serial;
  box_ = slot_.request;
  boxSelected_ = 0;
  picturePending_ = true;
}

void TerminalDisplay::answerBox(BoxAnswer answer) {
  {
    std::lock_guard lock(slot_.mutex);
    slot_.answer = answer;
    slot_.request.reset();
    boxSerial_ = ++slot_.serial;
  }
  slot_.answered.notify_all();
  box_.reset();
  picturePending_ = true;
}

BoxAnswer TerminalDisplay::showMessageBox(const MessageBoxRequest& box, Console& console) {
  std::unique_lock lock(slot_.mutex);
  slot_.request = box;
  slot_.answer.reset();
  ++slot_.serial;
  lock.unlock();
  poke();
  lock.lock();
  for (;;) {
    if (slot_.answer) return *slot_.answer;
    if (console.waitInterrupted()) {
      slot_.request.reset();  // the box closes with the program
      ++slot_.serial;
      lock.unlock();
      poke();
      return BoxAnswer::notShown;
    }
    slot_.answered.wait_for(lock, 10ms);
  }
}

void TerminalDisplay::measure() {
  winsize size{};
  if (ioctl(outputFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns_ = size.ws_col;
    rows_ = size.ws_row;
  } else {
    columns_ = screenColumns;  // a terminal that does not say is taken to fit
    rows_ = screenRows;
  }
  renderer_.invalidate();
}

void TerminalDisplay::draw(Console& console) {
  picturePending_ = false;
  lastDraw_ = std::chrono::steady_clock::now();
  out_.clear();
  if (resized_.exchange(false)) {
    measure();
    tooSmall_ = columns_ < screenColumns || rows_ < screenRows;
    if (tooSmall_) renderer_.renderTooSmall(columns_, rows_, out_);
  }
  if (!tooSmall_) {
    const Frame& frame = console.frames().latest();
    TerminalPicture picture{frame.cells, frame.cursorRow, frame.cursorColumn, frame.cursorVisible};
    if (box_) {
      drawBox(picture.cells, *box_, boxSelected_);
      picture.cursorVisible = false;
    }
    renderer_.render(picture, out_);
  }
  send(out_, console);
}

void TerminalDisplay::send(const std::string& bytes, Console& console) {
  size_t done = 0;
  while (outputOpen_ && done < bytes.size()) {
    const ssize_t written = write(outputFd_, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      outputOpen_ = false;  // the terminal is gone: the program cannot be seen, so it stops
      console.requestStop();
    }
  }
}

bool makeWakePipe(int fds[2]) {
  if (pipe(fds) != 0) return false;
  for (int i = 0; i < 2; ++i) {
    fcntl(fds[i], F_SETFL, fcntl(fds[i], F_GETFL) | O_NONBLOCK);
    fcntl(fds[i], F_SETFD, FD_CLOEXEC);
  }
  return true;
}

}  // namespace

std::unique_ptr<Display> openTerminalDisplay() {
  int wake[2];
  if (!makeWakePipe(wake)) return nullptr;
  if (!enterTerminalMode(STDIN_FILENO, STDOUT_FILENO)) {
    ::close(wake[0]);
    ::close(wake[1]);
    leaveTerminalMode();
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(STDIN_FILENO, STDOUT_FILENO, wake[0], wake[1],
                                           colourModeFor(std::getenv("COLORTERM")));
}

}  // namespace fragtraj
