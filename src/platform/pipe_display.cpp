// The pipe display.
#include "platform/pipe_display.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "platform/code_page_437.h"
#include "platform/key_decoder.h"

namespace fragtraj {

using namespace std::chrono_literals;

namespace {

// Bytes from the input pass through a key decoder into the console's queue on the main thread,
// while a message box takes keys out of that same queue. inputEnded_ links the two sides: once it
// is set no more keys will come, so a box that finds the queue empty settles on a default answer
// instead of waiting forever. The screen itself is written only at close.
enum class BoxKey { yes, no, other };

BoxKey classify(Key key) {
  switch (key.character) {
    case 'y': case 'Y': case enterByte: return BoxKey::yes;
    case 'n': case 'N': case escapeByte: return BoxKey::no;
    default: return BoxKey::other;
  }
}

}  // namespace

std::string screenText(const TextScreen& screen) {
  std::string text;
  for (int row = 1; row <= screenRows; ++row) {
    std::string line;
    for (int column = 1; column <= screenColumns; ++column)
      appendScreenByte(line, screen.at(row, column).character);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole line is
    // erased and an empty line remains.
    line.erase(line.find_last_not_of(' ') + 1);
    text += line;
    text += '\n';
  }
  return text;
}

PipeDisplay::PipeDisplay(int inputFd, std::FILE* output) : inputFd_(inputFd), output_(output) {
  if (pipe(wakeFds_) != 0) wakeFds_[0] = wakeFds_[1] = -1;  // then poll's timeout notices the end
}

PipeDisplay::~PipeDisplay() {
  for (int fd : wakeFds_)
    if (fd >= 0) ::close(fd);
}

void PipeDisplay::wake() {
  const char byte = 1;
  if (wakeFds_[1] >= 0) (void)!write(wakeFds_[1], &byte, 1);
}

void PipeDisplay::run(Console& console, std::atomic<bool>& programEnded) {
  KeyDecoder decoder;
  unsigned char buffer[4096];
  while (!programEnded.load()) {
    pollfd waits[2] = {{inputFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    // Testing for any event, not just POLLIN, lets a hang-up reach read, whose 0 ends the loop. A
    // wake alone goes back to the loop's condition.
    if (poll(waits, 2, 50) <= 0 || waits[0].revents == 0) continue;
    const ssize_t count = read(inputFd_, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) {
      const DecodedKeys keys = decoder.feed(buffer[i]);
      for (int k = 0; k < keys.count; ++k)
        if (!deliver(console, programEnded, keys.keys[k])) return;
    }
  }
  // The input may stop inside a sequence, for example after a lone Escape; the keys still held are
  // queued before the end is announced.
  const DecodedKeys rest = decoder.flush();
  for (int k = 0; k < rest.count; ++k)
    if (!deliver(console, programEnded, rest.keys[k])) return;
  inputEnded_.store(true, std::memory_order_release);
  programEnded.wait(false);
}

bool PipeDisplay::deliver(Console& console, const std::atomic<bool>& programEnded, Key key) {
  // A full queue refuses the key, so it is retried each millisecond; once the program has ended
  // nothing would make room, hence the way out.
  while (!console.keys().push(key)) {
    if (programEnded.load()) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

void PipeDisplay::writeLine(const std::string& line) {
  std::fputs(line.c_str(), output_);
  std::fputc('\n', output_);
  std::fflush(output_);
}

BoxAnswer PipeDisplay::showMessageBox(const MessageBoxRequest& box, Console& console) {
  writeLine("[" + box.caption + "]");
  writeLine(box.message);
  writeLine(box.yesNo ? "Yes/No?" : "OK");
  // The box reads the queue itself: console reads do nothing while a fault is pending.
  for (;;) {
    if (console.waitInterrupted()) return BoxAnswer::notShown;
    const bool ended = inputEnded();  // read before the queue: no key is then in flight
    if (const auto key = console.keys().pop()) {
      if (!box.yesNo) break;
      const BoxKey answer = classify(*key);
      // Other keys are used up without an answer: typing "xn" drops the x and answers No.
      if (answer == BoxKey::other) continue;
      writeLine(answer == BoxKey::yes ? "Yes" : "No");
      return answer == BoxKey::yes ? BoxAnswer::yes : BoxAnswer::no;
    }
    // Reached only when the pop found nothing, so keys queued before the end of input still count
    // first.
    if (ended) {
      if (!box.yesNo) break;
      writeLine("No");
      return BoxAnswer::no;
    }
    std::this_thread::sleep_for(10ms);
  }
  writeLine("OK");
  return BoxAnswer::ok;
}

void PipeDisplay::sleepFor(std::chrono::milliseconds duration) {
  std::this_thread::sleep_for(duration);
}

void PipeDisplay::close(Console& console) {
  std::fputs("--- screen ---\n", output_);
  std::fputs(screenText(console.screen()).c_str(), output_);
  std::fflush(output_);
}

}  // namespace fragtraj
