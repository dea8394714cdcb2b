// The signal watcher thread and the arithmetic-trap handler.
#include "platform/signals.h"

#include <pthread.h>

#include <csignal>

#include "platform/program_thread.h"

namespace fragtraj {

namespace {

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  // SIGUSR1 only tells the watcher to finish.
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGUSR1}) sigaddset(&set, signal);
  return set;
}

void onArithmeticTrap(int, siginfo_t* info, void*) {
  // si_code of 0 or less: sent by kill() or a queue, not raised by an instruction.
  landArithmeticTrap(info != nullptr && info->si_code <= 0);
}

}  // namespace

void blockWatchedSignals() {
  const sigset_t set = watchedSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::signal(SIGPIPE, SIG_IGN);  // a closed output is a failed write, not a kill
}

SignalWatcher::SignalWatcher(std::function<void()> onStop, std::function<void()> onResize)
    : thread_([onStop = std::move(onStop), onResize = std::move(onResize)] {
        const sigset_t set = watchedSignals();
        for (;;) {
          int signal = 0;
          if (sigwait(&set, &signal) != 0) continue;
          if (signal == SIGUSR1) return;
          if (signal == SIGWINCH) {
            if (onResize) onResize();
          } else {
            onStop();
          }
        }
      }) {}

SignalWatcher::~SignalWatcher() {
  pthread_kill(thread_.native_handle(), SIGUSR1);
  thread_.join();
}

void installArithmeticTrap() {
  struct sigaction action {};
  action.sa_sigaction = onArithmeticTrap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace fragtraj
