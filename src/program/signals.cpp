// The signal watcher thread and the arithmetic-trap handler.
#include "program/signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>

#include "program/program_thread.h"

namespace fragtraj {

namespace {

constexpr int stopSignals[] = {SIGINT, SIGTERM, SIGHUP};
// Their default action ends the process (SIGUSR1 too, unless it is our own).
constexpr int endingSignals[] = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF,
                                 SIGXCPU, SIGXFSZ, SIGIO,   SIGPWR};

sigset_t watchedSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : stopSignals) sigaddset(&set, signal);
  for (int signal : endingSignals) sigaddset(&set, signal);
  for (int signal : {SIGWINCH, SIGTSTP, SIGCONT}) sigaddset(&set, signal);
  return set;
}

bool isStopSignal(int signal) {
  for (int stop : stopSignals)
    if (stop == signal) return true;
  return false;
}

void call(const std::function<void()>& action) {
  if (action) action();
}

// Ends the process as the signal's default action does.
[[noreturn]] void endAsSignalDoes(int signal) {
  std::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
  _exit(128 + signal);  // a signal whose default is to be ignored after all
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

SignalWatcher::SignalWatcher(SignalActions actions)
    : thread_([this, actions = std::move(actions)] {
        const sigset_t set = watchedSignals();
        for (;;) {
          int signal = 0;
          if (sigwait(&set, &signal) != 0) continue;
          if (signal == SIGUSR1 && finishing_.load()) return;
          if (isStopSignal(signal)) {
            call(actions.stop);
          } else if (signal == SIGWINCH) {
            call(actions.resize);
          } else if (signal == SIGTSTP) {
            call(actions.suspend);
            kill(getpid(), SIGSTOP);  // SIGCONT goes on from here
          } else if (signal == SIGCONT) {
            call(actions.resume);
          } else {
            call(actions.giveBack);
            endAsSignalDoes(signal);
          }
        }
      }) {}

SignalWatcher::~SignalWatcher() {
  finishing_.store(true);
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
