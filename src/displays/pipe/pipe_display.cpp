// The pipe display.
#include "displays/pipe/pipe_display.h"

#include <poll.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>

#include "displays/common/code_page_437.h"
#include "displays/common/key_decoder.h"

namespace fragtraj {

using namespace std::chrono_literals;

namespace {

// The answer a key gives to a Yes/No box; none for a key that is neither.
std::optional<BoxAnswer> yesNoAnswer(Key key) {
  switch (key.character) {
    case 'y': case 'Y': case enterByte: return BoxAnswer::yes;
    case 'n': case 'N': case escapeByte: return BoxAnswer::no;
    default: return std::nullopt;
  }
}

constexpr int pollMs = 50;  // a lost wake costs at most this
constexpr auto stopGrace = std::chrono::milliseconds(500);  // a full output's last chance

}  // namespace

PipeDisplay::PipeDisplay(int inputFd, int outputFd) : inputFd_(inputFd), outputFd_(outputFd) {
  if (!makeWakePipe(wakeFds_)) wakeFds_[0] = wakeFds_[1] = -1;  // then poll's timeout notices
}

PipeDisplay::~PipeDisplay() {
  for (int fd : wakeFds_)
    if (fd >= 0) ::close(fd);
}

void PipeDisplay::wake() {
  const char byte = 1;
  if (wakeFds_[1] >= 0) (void)!write(wakeFds_[1], &byte, 1);
}

bool PipeDisplay::waitForInput(int timeoutMs) {
  pollfd waits[2] = {{inputDone_ ? -1 : inputFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
  if (poll(waits, 2, timeoutMs) <= 0) return false;
  if (waits[1].revents != 0) drainPipe(wakeFds_[0]);
  return waits[0].revents != 0;
}

void PipeDisplay::run(Console& console, std::atomic<bool>& programEnded) {
  KeyDecoder decoder;
  unsigned char buffer[4096];
  while (!programEnded.load()) {
    serveBox(console);
    if (!waitForInput(pollMs)) continue;
    const ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      const DecodedKeys rest = decoder.flush();
      for (int k = 0; k < rest.count; ++k)
        if (!deliver(console, programEnded, rest.keys[k])) return;
      inputDone_ = true;
      inputEnded_.store(true, std::memory_order_release);
      continue;  // boxes are still answered, with No, until the program ends
    }
    for (ssize_t i = 0; i < count; ++i) {
      const DecodedKeys keys = decoder.feed(buffer[i]);
      for (int k = 0; k < keys.count; ++k)
        if (!deliver(console, programEnded, keys.keys[k])) return;
    }
  }
}

bool PipeDisplay::deliver(Console& console, const std::atomic<bool>& programEnded, Key key) {
  while (!console.keys().push(key)) {
    if (programEnded.load()) return false;
    serveBox(console);  // a box takes the waiting keys first
    console.keys().waitForRoom(1ms);
  }
  return true;
}

void PipeDisplay::writeOut(const Console& console, const char* text, std::size_t length) {
  auto stuckSince = std::chrono::steady_clock::time_point::max();
  while (length > 0 && outputOpen_) {
    pollfd ready{outputFd_, POLLOUT, 0};
    if (poll(&ready, 1, pollMs) > 0) {
      // A pipe that polls writable takes PIPE_BUF bytes without blocking.
      const ssize_t written = write(outputFd_, text, length < PIPE_BUF ? length : PIPE_BUF);
      if (written > 0) {
        text += written;
        length -= static_cast<std::size_t>(written);
        stuckSince = std::chrono::steady_clock::time_point::max();
        continue;
      }
      if (written < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      outputOpen_ = false;
      if (errno != EPIPE) writeError_ = errno;  // a reader gone early is no failure
      return;
    }
    if (!console.stopRequested()) continue;  // a slow reader: wait for it
    const auto now = std::chrono::steady_clock::now();
    if (stuckSince == std::chrono::steady_clock::time_point::max()) stuckSince = now;
    if (now - stuckSince > stopGrace) outputOpen_ = false;  // nobody reads: give up
  }
}

void PipeDisplay::writeLine(Console& console, const std::string& line) {
  const std::string text = line + '\n';
  writeOut(console, text.data(), text.size());
  if (!outputOpen_) console.requestStop();  // no one can see the run any more
}

void PipeDisplay::serveBox(Console& console) {
  const auto open = console.boxes().open();
  if (!open) return;
  const MessageBoxRequest& box = open->request;
  if (open->serial != boxWritten_) {
    boxWritten_ = open->serial;
    writeLine(console, "[" + box.caption + "]");
    writeLine(console, box.message);
    writeLine(console, box.yesNo ? "Yes/No?" : "OK");
  }
  // A stop ends the box on the program's side: no answer then.
  if (console.waitInterrupted()) return;
  // While the box is open the program's thread reads no keys: they are the box's.
  std::optional<BoxAnswer> answer;
  while (!answer) {
    const auto key = console.keys().pop();
    if (!key) break;
    answer = box.yesNo ? yesNoAnswer(*key) : BoxAnswer::ok;
  }
  if (!answer && inputDone_) answer = box.yesNo ? BoxAnswer::no : BoxAnswer::ok;  // end of input
  if (!answer || !console.boxes().answer(open->serial, *answer)) return;
  writeLine(console, *answer == BoxAnswer::yes ? "Yes" : *answer == BoxAnswer::no ? "No" : "OK");
}

void PipeDisplay::close(Console& console) {
  static char text[screenTextCapacity];  // no allocation: it may be out of memory that ends us
  constexpr char header[] = "--- screen ---\n";
  writeOut(console, header, sizeof header - 1);
  writeOut(console, text, formatScreenText(console.screen().cells, false, text));
}

int PipeDisplay::finalStatus(int status) {
  if (writeError_ == 0) return status;
  std::fprintf(stderr, "fragtraj: the output cannot be written: %s\n", std::strerror(writeError_));
  return status == 0 ? outputFailedStatus : status;
}

void PipeDisplay::lastWords(const Console& console, const char* caption,
                            const char* message) noexcept {
  static char text[screenTextCapacity];  // no allocation on this path
  const int fd = outputFd_;
  writeAll(fd, "[", 1);
  writeAll(fd, caption, std::strlen(caption));
  writeAll(fd, "]\n", 2);
  writeAll(fd, message, std::strlen(message));
  writeAll(fd, "\nOK\n--- screen ---\n", 19);
  writeAll(fd, text, formatScreenText(console.screen().cells, false, text));
  Display::lastWords(console, caption, message);
}

}  // namespace fragtraj
