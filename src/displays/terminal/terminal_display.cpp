// The terminal display: raw mode, the frame loop on the main thread, keys from
// standard input, boxes drawn over the screen. All its state is in one object.
#include "displays/terminal/terminal_display.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

#include "displays/common/code_page_437.h"
#include "displays/terminal/terminal_box.h"
#include "displays/terminal/terminal_input.h"
#include "displays/terminal/terminal_mode.h"
#include "displays/terminal/terminal_render.h"

namespace fragtraj {

using namespace std::chrono_literals;

namespace {

constexpr auto frameInterval = std::chrono::microseconds(16667);  // 60 frames a second
constexpr int sequenceWaitMs = 100;  // a lone Escape is known after this much quiet

// Keys read but not yet taken by a full queue: past this many the terminal is
// left unread, so the kernel keeps the rest.
constexpr std::size_t mostPendingKeys = 4096;
constexpr int pendingRetryMs = 5;  // how soon a full queue is offered a key again

class TerminalDisplay final : public Display {
 public:
  TerminalDisplay(const TerminalPlace& place, int wakeRead, int wakeWrite, ColourMode mode)
      : inputFd_(place.inputFd), outputFd_(place.outputFd), finalScreenFd_(place.finalScreenFd),
        ownedFd_(place.ownedFd), wakeRead_(wakeRead), wakeWrite_(wakeWrite), renderer_(mode) {}
  ~TerminalDisplay() override {
    leaveTerminalMode();
    ::close(wakeRead_);
    ::close(wakeWrite_);
    if (ownedFd_ >= 0) ::close(ownedFd_);
  }

  void run(Console& console, std::atomic<bool>& programEnded) override;
  void close(Console& console) override;
  void wake() override { poke(); }
  void resized() override {
    resized_.store(true);
    poke();
  }
  void frameReady() override { poke(); }
  void boxChanged(Console&) override { poke(); }
  void suspend() override { leaveTerminalMode(); }
  void resume() override {
    enterTerminalMode(inputFd_, outputFd_);
    resized();  // measured and drawn afresh
  }
  void giveBack() noexcept override { leaveTerminalMode(); }
  int finalStatus(int status) override;
  void lastWords(const Console& console, const char* caption, const char* message) noexcept override;

 private:
  // One turn of the display loop: wait for a byte, a wake or the next frame time.
  void step(Console& console);
  // Any thread: makes the display loop look again. One byte at a time is enough.
  void poke();
  void drainWakes();
  void readInput(Console& console);
  void deliver(Console& console, const TerminalInput& input);
  void offerPendingKeys(Console& console);
  void takeBoxChange(Console& console);
  void answerBox(Console& console, BoxAnswer answer);
  void measure();
  void draw(Console& console);
  void send(const std::string& bytes, Console& console);
  int pollTimeout(bool drawPending) const;

  int inputFd_, outputFd_, finalScreenFd_, ownedFd_;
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
  std::optional<BoxSlot::OpenBox> box_;  // the box on show
  unsigned boxSerial_ = 0;                // the slot's serial when last looked at
  int boxSelected_ = 0;
  std::string out_;
  std::deque<Key> pending_;  // read, not yet in the queue or the box
  int finalScreenError_ = 0;  // errno of a failed write of the final screen
};

void TerminalDisplay::poke() {
  if (wakePending_.exchange(true)) return;
  const char byte = 1;
  [[maybe_unused]] const ssize_t ignored = write(wakeWrite_, &byte, 1);
}

void TerminalDisplay::drainWakes() {
  drainPipe(wakeRead_);
  // After draining: a poke from now on writes a byte anew. One that came
  // between the two is seen all the same, as the loop looks at everything next.
  wakePending_.store(false);
}

int TerminalDisplay::pollTimeout(bool drawPending) const {
  int timeout = -1;  // nothing to do: sleep until a byte or a wake comes
  if (!pending_.empty()) timeout = pendingRetryMs;
  if (drawPending) {
    const auto left = lastDraw_ + frameInterval - std::chrono::steady_clock::now();
    timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    if (timeout < 0) timeout = 0;
    if (!pending_.empty() && pendingRetryMs < timeout) timeout = pendingRetryMs;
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
  while (!programEnded.load()) step(console);
}

void TerminalDisplay::step(Console& console) {
  const bool reading = inputOpen_ && pending_.size() < mostPendingKeys;
  pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {reading ? inputFd_ : -1, POLLIN, 0}};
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
  takeBoxChange(console);
  offerPendingKeys(console);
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
  if (input.stopRequested) console.requestStop();  // at once, whatever keys wait before it
  if (input.suspendRequested) kill(getpid(), SIGTSTP);  // the watcher gives the terminal back
  pending_.insert(pending_.end(), input.keys.begin(), input.keys.end());
  offerPendingKeys(console);
}

void TerminalDisplay::offerPendingKeys(Console& console) {
  while (!pending_.empty()) {
    takeBoxChange(console);
    const Key key = pending_.front();
    if (!box_) {
      if (!console.keys().push(key)) return;  // full: the key waits, none is lost
      pending_.pop_front();
      continue;
    }
    pending_.pop_front();
    const BoxKeyResult result = boxKey(box_->request, boxSelected_, key);
    if (result.selected != boxSelected_) {
      boxSelected_ = result.selected;
      picturePending_ = true;
    }
    if (result.answer) answerBox(console, *result.answer);
  }
}

void TerminalDisplay::takeBoxChange(Console& console) {
  const unsigned serial = console.boxes().serial();
  if (serial == boxSerial_) return;
  boxSerial_ = serial;
  box_ = console.boxes().open();
  boxSelected_ = 0;
  picturePending_ = true;
}

void TerminalDisplay::answerBox(Console& console, BoxAnswer answer) {
  console.boxes().answer(box_->serial, answer);
  boxSerial_ = console.boxes().serial();
  box_.reset();
  picturePending_ = true;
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
    Frame picture = console.frames().latest();
    if (box_) {
      drawBox(picture.cells, box_->request, boxSelected_);
      picture.cursorVisible = false;
    }
    renderer_.render(picture, out_);
  }
  send(out_, console);
}

void TerminalDisplay::send(const std::string& bytes, Console& console) {
  if (!outputOpen_ || writeAll(outputFd_, bytes.data(), bytes.size())) return;
  outputOpen_ = false;  // the terminal is gone: the program cannot be seen, so it stops
  console.requestStop();
}

void TerminalDisplay::close(Console& console) {
  leaveTerminalMode();
  // The results stay where the user can copy them: the final screen, as text,
  // on the normal screen (or in the file standard output goes to).
  static char text[screenTextCapacity];  // no allocation: it may be out of memory that ends us
  if (!writeAll(finalScreenFd_, text, formatScreenText(console.screen().cells, true, text)))
    finalScreenError_ = errno;
}

int TerminalDisplay::finalStatus(int status) {
  if (finalScreenError_ == 0 || finalScreenFd_ == outputFd_) return status;
  std::fprintf(stderr, "fragtraj: the final screen cannot be written: %s\n", std::strerror(finalScreenError_));
  return status == 0 ? outputFailedStatus : status;
}

void TerminalDisplay::lastWords(const Console& console, const char* caption,
                                const char* message) noexcept {
  static char text[screenTextCapacity];  // no allocation on this path
  leaveTerminalMode();
  writeAll(finalScreenFd_, text, formatScreenText(console.screen().cells, true, text));
  Display::lastWords(console, caption, message);
}

}  // namespace

std::unique_ptr<Display> openTerminalDisplay(const TerminalPlace& place, std::string* whyNot) {
  int wake[2];
  if (!makeWakePipe(wake)) {
    if (whyNot) *whyNot = std::string("no pipe can be made: ") + std::strerror(errno);
    return nullptr;
  }
  if (!enterTerminalMode(place.inputFd, place.outputFd)) {
    if (whyNot) *whyNot = "the terminal's settings cannot be changed";
    ::close(wake[0]);
    ::close(wake[1]);
    leaveTerminalMode();
    return nullptr;
  }
  return std::make_unique<TerminalDisplay>(place, wake[0], wake[1],
                                           colourModeFor(std::getenv("COLORTERM")));
}

}  // namespace fragtraj
