// RecordingWindow: the engine's window for tests. It records every call in order and answers
// message boxes from a queue (OK, or Yes for a Yes/No box, once the queue is empty).
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/stamp_window.h"
#include "image/codec_session.h"

struct WindowCall {
  enum Kind { kTakeInputs, kText, kProgress, kMessage, kFocus, kEnable, kAngleQuery, kOpenFolder, kFileFinished };
  explicit WindowCall(Kind k, int i = 0, std::string t = {}, std::string c = {}, unsigned s = 0)
      : kind(k), id(i), text(std::move(t)), caption(std::move(c)), style(s) {}
  Kind kind;
  int id = 0;             // control id (text, focus, enable) or progress position
  std::string text;       // label text, message text, folder
  std::string caption;    // message caption
  unsigned style = 0;     // message style
  bool enable = false;
  bool codecs_running = CodecSession::IsRunning();  // whether the codec platform ran at the call
};

class RecordingWindow : public StampWindow {
 public:
  bool TakeInputs() override {
    calls.emplace_back(WindowCall::kTakeInputs);
    return take_inputs ? take_inputs() : true;
  }
  void SetItemText(int id, const std::string& text) override {
    calls.emplace_back(WindowCall::kText, id, text);
  }
  void SetProgress(int position) override { calls.emplace_back(WindowCall::kProgress, position); }
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override {
    calls.emplace_back(WindowCall::kMessage, 0, text, caption, style);
    if (!answers.empty()) {
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    }
    return (style & 0xF) == kMbYesNo ? kIdYes : kIdOk;
  }
  void SetFocus(int id) override { calls.emplace_back(WindowCall::kFocus, id); }
  void EnableItem(int id, bool enable) override {
    WindowCall call(WindowCall::kEnable, id);
    call.enable = enable;
    calls.push_back(call);
  }
  bool IsAngleEditEnabled() override {
    calls.emplace_back(WindowCall::kAngleQuery);
    return angle_edit_enabled;
  }
  void OpenFolder(const std::string& folder) override { calls.emplace_back(WindowCall::kOpenFolder, 0, folder); }
  int StampJobs() override { return jobs; }
  bool StopRequested() override { return stop_requested && stop_requested(); }
  void FileFinished(const std::string& name, const FileOutcome& outcome) override {
    calls.emplace_back(WindowCall::kFileFinished, 0, name);
    finished.emplace_back(name, outcome);
  }

  // The calls of one kind, in order.
  std::vector<WindowCall> Of(WindowCall::Kind kind) const {
    std::vector<WindowCall> out;
    for (const WindowCall& call : calls)
      if (call.kind == kind) out.push_back(call);
    return out;
  }
  // The texts given to label `id`, in order.
  std::vector<std::string> TextsOf(int id) const {
    std::vector<std::string> out;
    for (const WindowCall& call : calls)
      if (call.kind == WindowCall::kText && call.id == id) out.push_back(call.text);
    return out;
  }
  std::vector<int> ProgressPositions() const {
    std::vector<int> out;
    for (const WindowCall& call : Of(WindowCall::kProgress)) out.push_back(call.id);
    return out;
  }

  std::vector<WindowCall> calls;
  std::deque<int> answers;
  std::function<bool()> take_inputs;
  std::function<bool()> stop_requested;  // null: never
  std::vector<std::pair<std::string, FileOutcome>> finished;  // FileFinished's calls, in order
  bool angle_edit_enabled = true;
  int jobs = 1;
};
