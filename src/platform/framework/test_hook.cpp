/*
 * Holds the prompt hook, dialog driver and test clock in force, one static pointer for each. A
 * constructor saves the current pointer and installs its object, and the destructor puts the saved
 * one back, so objects of one kind must be destroyed in reverse order of construction. The
 * pointers have no locking, so hooks and the code that consults them belong on one thread.
 */
#include "platform/framework/test_hook.h"

namespace framework {
namespace {

ScopedPromptHook*& CurrentPromptHook() {
  static ScopedPromptHook* hook = nullptr;
  return hook;
}

ScopedDialogDriver*& CurrentDriver() {
  static ScopedDialogDriver* driver = nullptr;
  return driver;
}

ScopedTestClock*& CurrentClock() {
  static ScopedTestClock* clock = nullptr;
  return clock;
}

}  // namespace

ScopedPromptHook::ScopedPromptHook() : previous_(CurrentPromptHook()) { CurrentPromptHook() = this; }

ScopedPromptHook::ScopedPromptHook(std::function<PromptAnswer(const Prompt&)> handler)
    : handler_(std::move(handler)), previous_(CurrentPromptHook()) {
  CurrentPromptHook() = this;
}

ScopedPromptHook::~ScopedPromptHook() { CurrentPromptHook() = previous_; }

ScopedPromptHook* ScopedPromptHook::Current() { return CurrentPromptHook(); }

PromptAnswer ScopedPromptHook::Answer(const Prompt& prompt) {
  // Recorded before the handler runs, so a handler that reads Prompts() finds its own prompt last.
  prompts_.push_back(prompt);
  if (handler_) return handler_(prompt);
  if (!queue_.empty()) {
    PromptAnswer answer = std::move(queue_.front());
    queue_.pop_front();
    return answer;
  }
  if (prompt.kind == PromptKind::kMessageBox) {
    // The style also carries icon flags; without the mask MB_YESNO with a question icon would
    // match neither case and answer IDOK.
    const UINT buttons = prompt.style & MB_TYPEMASK;
    return PromptAnswer::Button(buttons == MB_YESNO || buttons == MB_YESNOCANCEL ? IDNO : IDOK);
  }
  return PromptAnswer::Cancel();
}

ScopedDialogDriver::ScopedDialogDriver(std::function<void(CDialog&)> driver)
    : driver_(std::move(driver)), previous_(CurrentDriver()) {
  CurrentDriver() = this;
}

ScopedDialogDriver::~ScopedDialogDriver() { CurrentDriver() = previous_; }

ScopedDialogDriver* ScopedDialogDriver::Current() { return CurrentDriver(); }

std::chrono::milliseconds SteadyNow() {
  // Readings are useful as differences only. Installing a clock while an arrow is held would mix
  // two time bases.
  if (ScopedTestClock* clock = CurrentClock()) return clock->Now();
  return std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
}

ScopedTestClock::ScopedTestClock(std::chrono::milliseconds start)
    : now_(start), previous_(CurrentClock()) {
  CurrentClock() = this;
}

ScopedTestClock::~ScopedTestClock() { CurrentClock() = previous_; }

ScopedTestClock* ScopedTestClock::Current() { return CurrentClock(); }

}  // namespace framework
