// The window display: opens the SDL window, shows each published frame at the
// next of 60 frames a second (sleeping while nothing changes), and turns window
// and key events into keys and stop requests. It never touches the TextScreen.
#include "displays/window/window_display.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "displays/common/window_interface.h"
#include "displays/window/window_keys.h"
#include "displays/window/window_message_box.h"
#include "displays/window/window_render.h"

namespace fragtraj {

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto framePeriod = std::chrono::nanoseconds(1'000'000'000 / 60);
// Longest sleep with nothing to draw.
constexpr int idleWaitMs = 250;

Uint32 registeredEvent() {
  const Uint32 type = SDL_RegisterEvents(1);
  return type == static_cast<Uint32>(-1) ? static_cast<Uint32>(SDL_USEREVENT) : type;
}

class WindowDisplay final : public Display {
 public:
  WindowDisplay(SDL_Window* window, SDL_Renderer* renderer, SDL_Texture* texture)
      : window_(window), renderer_(renderer), texture_(texture),
        wakeEvent_(registeredEvent()) {}
  ~WindowDisplay() override { destroy(); }

  void run(Console& console, std::atomic<bool>& programEnded) override;
  void close(Console&) override { destroy(); }
  void wake() override {
    settled();
    pushWakeEvent();
  }
  void frameReady() override;

  void boxChanged(Console& console) override {
    settled();
    pushWakeEvent();
    box_.closeIfWithdrawn(console);
  }

  void sleepFor(std::chrono::milliseconds duration) override {
    settled();
    Display::sleepFor(duration);
  }

 private:
  int waitMs(std::int64_t frameNumber, Clock::time_point start) const;
  void handle(const SDL_Event& event, Console& console);
  void handleKeyDown(const SDL_KeyboardEvent& event, Console& console);
  void drawFrame(Console& console, std::uint64_t frameNumber);
  void present(const PixelArea& changed);
  void pushWakeEvent();
  // Program's thread: what it shows is complete for now.
  void settled() {
    if (!programSettled_.exchange(true)) programSettled_.notify_all();
  }
  void destroy();

  SDL_Window* window_;
  SDL_Renderer* renderer_;
  SDL_Texture* texture_;
  Uint32 wakeEvent_;                    // ends the wait for events at once
  std::atomic<bool> frameWake_{false};  // a wake for a new frame is on its way
  WindowMessageBox box_;
  PicturePainter painter_;
  bool redrawWanted_ = true;  // a new frame, or the window needs its picture again
  bool pictureLost_ = true;   // the whole picture must go to the window
  // The program has paused (for a key, say), put up a box or ended: its
  // first picture is whole.
  std::atomic<bool> programSettled_{false};
};

void WindowDisplay::run(Console& console, std::atomic<bool>& programEnded) {
  // Nothing is drawn before the program's first picture is whole (it
  // publishes each step of drawing it), and the frames are counted from
  // then: that picture shows at once, not at the next tick of a clock
  // started before it. It is awaited directly; a wake through the event
  // queue would go round the X server.
  programSettled_.wait(false);
  const Clock::time_point start = Clock::now();
  std::int64_t lastFrame = -1;  // signed throughout: a late frame must not wrap the wait
  while (!programEnded.load()) {
    const std::int64_t frameNumber = (Clock::now() - start) / framePeriod;
    if (frameNumber != lastFrame) {
      lastFrame = frameNumber;
      drawFrame(console, static_cast<std::uint64_t>(frameNumber));
    }
    SDL_Event event;
    if (SDL_WaitEventTimeout(&event, waitMs(frameNumber, start))) {
      handle(event, console);
      while (SDL_PollEvent(&event)) handle(event, console);
    }
    if (console.boxes().open()) {
      if (redrawWanted_) drawFrame(console, static_cast<std::uint64_t>(lastFrame));
      box_.present(console, window_);  // modal: the loop waits for its answer
    }
  }
}

// Until the next frame that may look different: the next one when something
// is to be drawn, the next blink otherwise, and no frame at all while nothing
// changes (new frames and window events wake the loop).
int WindowDisplay::waitMs(std::int64_t frameNumber, Clock::time_point start) const {
  std::int64_t wait = idleWaitMs;
  std::int64_t next = -1;
  if (redrawWanted_) next = frameNumber + 1;
  else if (painter_.blinks()) next = (frameNumber / 8 + 1) * 8;
  if (next >= 0) {
    const auto until = start + next * framePeriod - Clock::now();
    wait = std::min<std::int64_t>(wait, std::chrono::ceil<std::chrono::milliseconds>(until).count());
  }
  return static_cast<int>(std::max<std::int64_t>(wait, 1));  // 0 would not wait at all
}

void WindowDisplay::frameReady() {
  if (!frameWake_.exchange(true)) pushWakeEvent();
}

void WindowDisplay::pushWakeEvent() {
  SDL_Event event{};
  event.type = wakeEvent_;
  SDL_PushEvent(&event);
}

void WindowDisplay::handle(const SDL_Event& event, Console& console) {
  if (event.type == wakeEvent_) {
    frameWake_.store(false);  // before the frame is read: a later one wakes again
    redrawWanted_ = true;
    return;
  }
  switch (event.type) {
    case SDL_QUIT:
      console.requestStop();
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
        console.requestStop();
      } else {
        pictureLost_ = true;  // shown, exposed, resized, restored: draw afresh
        redrawWanted_ = true;
      }
      break;
    case SDL_KEYDOWN:
      handleKeyDown(event.key, console);
      break;
    case SDL_TEXTINPUT:
      queueText(event.text.text, console.keys());
      break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
      pictureLost_ = true;
      redrawWanted_ = true;
      break;
    default:
      break;
  }
}

void WindowDisplay::handleKeyDown(const SDL_KeyboardEvent& event, Console& console) {
  const KeyPress press = translateKeyDown(event.keysym);
  if (press.kind == KeyPress::Kind::none) return;
  // The key is this event's alone: the text event SDL queued right behind it goes.
  SDL_Event next;
  if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
      next.type == SDL_TEXTINPUT)
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
  if (press.kind == KeyPress::Kind::stop) {
    console.requestStop();
  } else if (press.kind == KeyPress::Kind::key) {
    console.keys().push(press.key);  // a key pressed while 15 wait is lost
  }
}

void WindowDisplay::drawFrame(Console& console, std::uint64_t frameNumber) {
  redrawWanted_ = false;
  const PixelArea changed = painter_.paint(console.frames().latest(), blinkPhaseAt(frameNumber));
  if (!changed.empty() || pictureLost_) present(changed);
}

void WindowDisplay::present(const PixelArea& changed) {
  const PixelArea whole{0, 0, pictureWidth, pictureHeight};
  const PixelArea& area = pictureLost_ ? whole : changed;
  const SDL_Rect rect{area.left, area.top, area.right - area.left, area.bottom - area.top};
  SDL_UpdateTexture(texture_, &rect,
                    painter_.picture().data() + area.top * pictureWidth + area.left,
                    pictureWidth * 4);
  pictureLost_ = false;
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);  // the bars beside a kept aspect
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
  SDL_RenderPresent(renderer_);
}

void WindowDisplay::destroy() {
  if (!window_) return;
  SDL_DestroyTexture(texture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
  window_ = nullptr;
  SDL_Quit();
}

// SDL's reason, kept past SDL_Quit (which forgets it).
char lastError[256] = "";

std::unique_ptr<Display> failed() {
  std::snprintf(lastError, sizeof lastError, "%s", SDL_GetError());
  SDL_Quit();
  return nullptr;
}

// Only a desktop's window will do: a display taken over whole (KMS) may
// leave no keyboard to end the program with.
bool desktopVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "wayland") == 0);
}

}  // namespace

std::unique_ptr<Display> openSdlWindowDisplay() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // main() takes SIGINT and SIGTERM itself
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Drawn in software straight into the window's shared-memory image: a GL
  // context (a software one, often) would cost ten times the memory and CPU
  // for a picture that changes a few times a second.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return failed();
  if (!desktopVideoDriver()) {
    SDL_SetError("SDL reaches no X11 or Wayland display");
    return failed();
  }
  SDL_Window* window = SDL_CreateWindow("Untitled", SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, pictureWidth, pictureHeight,
                                        SDL_WINDOW_RESIZABLE);
  SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
  if (renderer) SDL_RenderSetLogicalSize(renderer, pictureWidth, pictureHeight);
  SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_STREAMING,
                                                      pictureWidth, pictureHeight)
                                  : nullptr;
  if (!texture) {
    if (renderer) SDL_DestroyRenderer(renderer);
    if (window) SDL_DestroyWindow(window);
    return failed();
  }
  return std::make_unique<WindowDisplay>(window, renderer, texture);
}

}  // namespace fragtraj

// The module's entry points, found by name when the executable loads it.
extern "C" int fragtrajWindowInterfaceVersion() { return fragtraj::windowInterfaceVersion; }

extern "C" fragtraj::Display* fragtrajOpenWindowDisplay() {
  return fragtraj::openSdlWindowDisplay().release();
}

// Why the window could not be opened, in SDL's words.
extern "C" const char* fragtrajWindowError() { return fragtraj::lastError; }
