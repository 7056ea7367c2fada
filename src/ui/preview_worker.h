// The preview's worker thread: draws the latest preview asked for while the windows go on taking
// input. Asks made while a drawing runs are folded into one: only the newest is drawn next.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "ui/preview_render.h"

class PreviewWorker {
 public:
  // `done` receives each finished preview with the number of its ask, on the worker thread.
  explicit PreviewWorker(std::function<void(PreviewResult, int)> done);
  // Drops what has not begun, waits for the drawing under way, ends the thread.
  ~PreviewWorker();
  PreviewWorker(const PreviewWorker&) = delete;
  PreviewWorker& operator=(const PreviewWorker&) = delete;

  // Asks for `job`, replacing an ask not yet begun; returns the ask's number (1, 2, ...).
  int Ask(PreviewJob job);

  // What the worker thread calls before each drawing it begins from now on (tests hold a
  // drawing back with it); null for nothing.
  void SetBeforeRender(std::function<void()> hook);

 private:
  void Loop();

  std::function<void(PreviewResult, int)> done_;
  std::function<void()> before_render_;  // guarded by mutex_; copied for each drawing
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<PreviewJob> pending_;
  int asked_ = 0;
  bool stop_ = false;
  PreviewCache cache_;  // the worker thread's own
  std::thread thread_;
};
