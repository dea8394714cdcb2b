// SDL's message box and how a stop request ends it.
//
// On X11, SDL_ShowMessageBox forks a child process that opens its own display
// connection, draws the box and reports the button through a pipe, while the
// calling thread waits in waitpid(). So the box is shown from the program's
// thread, which waits anyway, and the main thread keeps drawing the window and
// reading its events. SDL offers no way to close a box from outside; when a
// stop is requested while one waits, the main thread kills the box's process
// (our only child), waitpid() returns, and SDL_ShowMessageBox fails at once.
// (Were the box drawn in-process instead, as by a future SDL, the stop request
// would wait for the box's answer.)
#include "platform/window_message_box.h"

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace fragtraj {

namespace {

enum ButtonId { yesButton = 1, noButton = 2, okButton = 3 };

// The parent process of a process, from /proc/<pid>/stat; -1 when unknown.
pid_t parentOf(const char* pid) {
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%s/stat", pid);
  std::FILE* file = std::fopen(path, "r");
  if (!file) return -1;
  char stat[512];
  const std::size_t length = std::fread(stat, 1, sizeof stat - 1, file);
  std::fclose(file);
  stat[length] = '\0';
  // "pid (command) state ppid ...": the command may hold spaces and parentheses.
  const char* close = std::strrchr(stat, ')');
  char state = 0;
  int parent = -1;
  if (!close || std::sscanf(close + 1, " %c %d", &state, &parent) != 2) return -1;
  return parent;
}

// The program starts no process of its own: every child is a box's.
void killChildProcesses() {
  DIR* proc = opendir("/proc");
  if (!proc) return;
  const pid_t self = getpid();
  while (const dirent* entry = readdir(proc)) {
    if (entry->d_name[0] < '1' || entry->d_name[0] > '9') continue;
    if (parentOf(entry->d_name) == self) kill(static_cast<pid_t>(std::atoi(entry->d_name)), SIGKILL);
  }
  closedir(proc);
}

BoxAnswer answerOf(int button, bool yesNo) {
  switch (button) {
    case yesButton: return BoxAnswer::yes;
    case noButton: return BoxAnswer::no;
    case okButton: return BoxAnswer::ok;
    default: return yesNo ? BoxAnswer::no : BoxAnswer::ok;  // the box was closed: no consent
  }
}

}  // namespace

BoxAnswer WindowMessageBox::show(const MessageBoxRequest& box, SDL_Window* parent,
                                 const Console& console) {
  // Only Return and Escape act in SDL's box, each on the button flagged for it.
  const SDL_MessageBoxButtonData yesNo[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, yesButton, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, noButton, "No"}};
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
       okButton, "OK"}};
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.window = parent;
  data.title = box.caption.c_str();
  data.message = box.message.c_str();
  data.numbuttons = box.yesNo ? 2 : 1;
  data.buttons = box.yesNo ? yesNo : ok;

  if (console.waitInterrupted()) return BoxAnswer::notShown;
  waiting_.store(true, std::memory_order_seq_cst);
  int button = -1;
  const int shown = SDL_ShowMessageBox(&data, &button);
  waiting_.store(false, std::memory_order_seq_cst);
  if (console.waitInterrupted() || shown != 0) return BoxAnswer::notShown;
  return answerOf(button, box.yesNo);
}

void WindowMessageBox::closeOnStop(const Console& console) {
  // A box that forks after this look is killed at the next turn.
  if (waiting() && console.waitInterrupted()) killChildProcesses();
}

}  // namespace fragtraj
