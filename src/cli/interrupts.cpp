#include "cli/interrupts.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "image/partial_files.h"

namespace {

std::atomic<int> g_signal{0};

constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};

}  // namespace

void HandleInterrupts() {
  ::signal(SIGXFSZ, SIG_IGN);
  sigset_t interrupts;
  sigemptyset(&interrupts);
  for (int sig : kInterrupts) {
    struct sigaction current {};
    if (::sigaction(sig, nullptr, &current) == 0 && current.sa_handler != SIG_IGN) sigaddset(&interrupts, sig);
  }
  ::pthread_sigmask(SIG_BLOCK, &interrupts, nullptr);
  try {
    std::thread([interrupts] {
      int sig = 0;
      if (::sigwait(&interrupts, &sig) != 0) return;
      g_signal = sig;  // no file is begun from now on
      // A second signal reaches this thread with its default action and ends the process there.
      ::pthread_sigmask(SIG_UNBLOCK, &interrupts, nullptr);
      AbandonPartialFiles();
      ::_exit(128 + sig);
    }).detach();
  } catch (...) {
    // No thread to take them: the signals keep their default action.
    ::pthread_sigmask(SIG_UNBLOCK, &interrupts, nullptr);
  }
}

int InterruptSignal() { return g_signal.load(); }
