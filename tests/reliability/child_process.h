// Running a piece of a test in a forked child: to survive what it does (a crash, a hang, a
// kill), to measure its peak memory, or to drop the super-user's powers so that file
// permissions and size limits apply to it.
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

struct ChildOutcome {
  bool exited = false;   // ended through _exit, not by a signal
  int status = -1;       // its exit status when it exited
  int signal = 0;        // the signal that ended it otherwise (SIGALRM: it ran out of time)
  long peak_rss_kb = 0;  // the child's own peak resident size
};

struct ChildOptions {
  unsigned time_limit_seconds = 120;  // an alarm ends a child that hangs
  bool unprivileged = false;          // become "nobody" (uid and gid 65534) when running as root
};

// Forks, runs `body` in the child and ends it with body's value (0-255). A child that cannot
// drop its powers ends with 255.
inline ChildOutcome RunInChild(const std::function<int()>& body, ChildOptions options = {}) {
  ChildOutcome outcome;
  const pid_t child = ::fork();
  if (child < 0) return outcome;
  if (child == 0) {
    ::alarm(options.time_limit_seconds);
    if (options.unprivileged && ::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(255);
    ::_exit(body() & 0xFF);
  }
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return outcome;
  outcome.peak_rss_kb = usage.ru_maxrss;
  outcome.exited = WIFEXITED(status);
  outcome.status = outcome.exited ? WEXITSTATUS(status) : -1;
  outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  return outcome;
}

// The calling process's peak resident size so far, in kilobytes.
inline long PeakRssKb() {
  struct rusage usage {};
  ::getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}
