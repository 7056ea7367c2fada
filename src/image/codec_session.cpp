// The codec session's state: made on first use and kept until the process ends, when the
// platform is stopped once more if it still runs.
#include "image/codec_session.h"

#include <cstdint>

#include "platform/codec/codec.h"

namespace {

struct SessionState {
  std::recursive_mutex lock;
  std::uintptr_t token = 0;  // 0 while the platform is not running
  int live_count = 0;

  ~SessionState() {
    std::lock_guard<std::recursive_mutex> guard(lock);
    if (token != 0) codec::GdiplusShutdown(token);
    token = 0;
  }
};

SessionState& State() {
  static SessionState state;
  return state;
}

}  // namespace

std::recursive_mutex& CodecSession::Lock() { return State().lock; }

bool CodecSession::Start() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (state.token != 0) return true;
  std::uintptr_t token = 0;
  if (codec::GdiplusStartup(&token) != codec::Status::Ok || token == 0) return false;
  state.token = token;
  return true;
}

void CodecSession::Stop() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (state.token != 0) codec::GdiplusShutdown(state.token);
  state.token = 0;
}

void CodecSession::AddImage() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  ++state.live_count;
}

void CodecSession::ReleaseImage() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  if (--state.live_count == 0) Stop();  // re-enters the lock held here
}

bool CodecSession::IsRunning() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return state.token != 0;
}

CodecHold::CodecHold() { CodecSession::AddImage(); }

CodecHold::~CodecHold() { Release(); }

void CodecHold::Release() {
  if (!held_) return;
  held_ = false;
  CodecSession::ReleaseImage();
}

int CodecSession::LiveCount() {
  SessionState& state = State();
  std::lock_guard<std::recursive_mutex> guard(state.lock);
  return state.live_count;
}
