// What every display does alike.
#include "displays/common/display.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace fragtraj {

bool writeAll(int fd, const char* text, std::size_t length) noexcept {
  while (length > 0) {
    const ssize_t written = write(fd, text, length);
    if (written < 0 && errno == EINTR) continue;
    // A result of 0 ends the loop too; retrying it could spin forever. A short write is no
    // failure: the loop goes on with the rest.
    if (written <= 0) return false;  // what is gone takes nothing more
    text += written;
    length -= static_cast<std::size_t>(written);
  }
  return true;
}

bool makeWakePipe(int fds[2]) noexcept { return pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0; }

void drainPipe(int fd) noexcept {
  char bytes[64];
  // Ends when the empty pipe makes read fail, or at 0 once no write end is open. On a blocking
  // descriptor it would hang here.
  while (read(fd, bytes, sizeof bytes) > 0) {
  }
}

void Display::lastWords(const Console&, const char* caption, const char* message) noexcept {
  writeCriticalLine(caption, message);
}

void Display::writeCriticalLine(const char* caption, const char* message) noexcept {
  constexpr char lead[] = "fragtraj: ";
  // The size less one leaves out the terminating null byte.
  writeAll(STDERR_FILENO, lead, sizeof lead - 1);
  writeAll(STDERR_FILENO, caption, std::strlen(caption));
  writeAll(STDERR_FILENO, ": ", 2);
  writeAll(STDERR_FILENO, message, std::strlen(message));
  writeAll(STDERR_FILENO, "\n", 1);
}

void Display::sleepFor(std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); }

}  // namespace fragtraj
