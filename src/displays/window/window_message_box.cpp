// SDL's message box and how a withdrawn box is closed.
//
// On X11, SDL_ShowMessageBox forks a process that opens its own display
// connection, draws the box and reports the button, while the calling thread
// waits for it. SDL offers no way to close a box from outside, so the box's
// process is known from its fork (an atfork handler in the child writes its
// pid into a page shared with us), and a withdrawn box is ended by ending that
// process: SDL's call then fails at once and the window's thread goes on.
// Were the box drawn in-process instead, as by a future SDL, a withdrawn box
// would wait for its answer.
#include "displays/window/window_message_box.h"

#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <new>
#include <chrono>
#include <thread>

namespace fragtraj {

namespace {

enum ButtonId { yesButton = 1, noButton = 2, okButton = 3 };

// Written by the box's process right after its fork, read by ours.
std::atomic<pid_t>* boxProcess = nullptr;
std::atomic<bool> recordingFork{false};  // set around SDL's box call only

void recordChild() {
  if (!recordingFork.load()) return;
  // The box never outlives the program, however the program ends.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (boxProcess != nullptr) boxProcess->store(getpid());
}

void prepareForkRecording() {
  static std::once_flag once;
  std::call_once(once, [] {
    void* page = mmap(nullptr, sizeof(std::atomic<pid_t>), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return;  // then a withdrawn box waits for its answer
    boxProcess = new (page) std::atomic<pid_t>(0);
    pthread_atfork(nullptr, nullptr, recordChild);
  });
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

WindowMessageBox::WindowMessageBox() { prepareForkRecording(); }

void WindowMessageBox::present(Console& console, SDL_Window* parent) {
  const auto open = console.boxes().open();
  if (!open || open->serial == presented_) return;
  presented_ = open->serial;
  const MessageBoxRequest& box = open->request;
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

  {
    std::lock_guard lock(mutex_);
    if (boxProcess) boxProcess->store(0);
    showing_ = open->serial;
  }
  recordingFork.store(true);
  int button = -1;
  const int shown = SDL_ShowMessageBox(&data, &button);
  recordingFork.store(false);
  {
    std::lock_guard lock(mutex_);
    showing_ = 0;
    if (boxProcess) boxProcess->store(0);
  }
  // Keys pressed in the window behind the modal box are no keys of the program.
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
  // No box could be shown (no message system): the run goes on as with Yes.
  console.boxes().answer(open->serial, shown != 0 ? BoxAnswer::notShown
                                                  : answerOf(button, box.yesNo));
}

void WindowMessageBox::closeIfWithdrawn(Console& console) {
  using namespace std::chrono_literals;
  if (boxProcess == nullptr) return;
  // The box may not have forked yet: wait for its process a while, no longer.
  for (int tries = 0; tries < 2000; ++tries) {
    {
      std::lock_guard lock(mutex_);
      const auto open = console.boxes().open();
      if (showing_ == 0 || (open && open->serial == showing_)) return;
      // SDL reaps the process just before its call returns and showing_ is
      // cleared: a pid is not given out again within those microseconds.
      if (const pid_t pid = boxProcess->load(); pid > 0) {
        kill(pid, SIGKILL);
        return;
      }
    }
    std::this_thread::sleep_for(1ms);
  }
}

}  // namespace fragtraj
