// Waiting for a stamping process to be in the middle of writing an output: inotify on the target
// folder reports the first write into a partial file.
#pragma once

#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "reliability/reliability_fixture.h"

// Waits until a partial file in the folder watched by `watch_fd` (IN_MODIFY) is written to, or
// until `child_alive` reports end of file (the writer ended first). True for the write.
inline bool WaitForPartialWrite(int watch_fd, int child_alive) {
  alignas(struct inotify_event) char buffer[4096];
  for (;;) {
    struct pollfd fds[2] = {{watch_fd, POLLIN, 0}, {child_alive, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) return false;
    if (fds[1].revents != 0) return false;
    const ssize_t n = ::read(watch_fd, buffer, sizeof buffer);
    if (n <= 0) return false;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      if ((event->mask & IN_MODIFY) != 0 && event->len > 0 && IsPartialName(event->name)) return true;
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
    }
  }
}
