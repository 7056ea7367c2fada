/*
 * Hands the newest job from the asking thread to one worker thread through a single slot guarded
 * by a mutex; rendering and delivery run outside that lock.
 */
#include "ui/preview_worker.h"

// The thread starts last because thread_ is declared last, after everything Loop uses.
PreviewWorker::PreviewWorker(std::function<void(PreviewResult, int)> done)
    : done_(std::move(done)), thread_([this] { Loop(); }) {}

PreviewWorker::~PreviewWorker() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
    pending_.reset();
  }
  wake_.notify_one();
  thread_.join();
}

void PreviewWorker::SetBeforeRender(std::function<void()> hook) {
  std::lock_guard<std::mutex> lock(mutex_);
  before_render_ = std::move(hook);
}

int PreviewWorker::Ask(PreviewJob job) {
  int number = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_ = std::move(job);
    number = ++asked_;
  }
  wake_.notify_one();
  return number;
}

void PreviewWorker::Loop() {
  for (;;) {
    PreviewJob job;
    int number = 0;
    std::function<void()> before_render;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || pending_.has_value(); });
      if (stop_) return;
      job = std::move(*pending_);
      pending_.reset();
      // Read under the same lock as the job: after asks 1, 2 and 3 during a drawing, job 3 carries
      // 3.
      number = asked_;
      before_render = before_render_;
    }
    job.Cache = &cache_;
    if (before_render) before_render();
    PreviewResult result = RenderPreview(job);
    done_(std::move(result), number);
  }
}
