// The test hook: while a ScopedPromptHook lives, message boxes and the common dialogs (folder
// browser, font dialog, file dialog) are not shown; each is recorded and answered by the hook,
// so no test waits on a modal window. The same header gives the seams for time (up-down
// acceleration) and for acting inside a running modal dialog.
#pragma once

#include "platform/framework/win_types.h"
#include "platform/gdi/types.h"

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

class CDialog;
class CSpinButtonCtrl;

namespace framework {

enum class PromptKind { kMessageBox, kFolderBrowser, kFontDialog, kFileDialog };

// What was asked.
struct Prompt {
  PromptKind kind = PromptKind::kMessageBox;
  std::string text;       // message text; the folder browser's title
  std::string caption;    // message-box caption as shown (the application name when none given)
  UINT style = 0;         // message-box type as shown (AfxMessageBox's added icon included);
                          // the font / file dialog's flags
  std::string filter;     // file dialog: the "|"-separated filter as given
  std::string file_name;  // file dialog: the initial name
  gdi::LOGFONT font;      // font dialog: the initial description
  gdi::COLORREF color = 0;  // font dialog: the initial colour
};

// The answer. `result` is what DoModal / the message box returns: IDOK, IDCANCEL, IDYES, IDNO
// (the folder browser treats IDOK as "chosen"). The other fields are taken on IDOK.
struct PromptAnswer {
  int result = IDCANCEL;
  std::string path;         // folder browser / file dialog: the chosen path
  gdi::LOGFONT font;        // font dialog: the chosen description
  gdi::COLORREF color = 0;  // font dialog: the chosen colour

  static PromptAnswer Button(int id) { PromptAnswer a; a.result = id; return a; }
  static PromptAnswer Cancel() { return Button(IDCANCEL); }
  static PromptAnswer Path(std::string p) { PromptAnswer a; a.result = IDOK; a.path = std::move(p); return a; }
  static PromptAnswer Font(const gdi::LOGFONT& f, gdi::COLORREF c) {
    PromptAnswer a; a.result = IDOK; a.font = f; a.color = c; return a;
  }
};

// Installs itself as the answerer for its lifetime (hooks nest: the newest one answers).
// With a handler, the handler answers every prompt. Without one, queued answers are used in
// order; when the queue is empty a message box answers IDOK for MB_OK / MB_OKCANCEL boxes and
// IDNO for MB_YESNO / MB_YESNOCANCEL boxes, and a common dialog answers cancel.
class ScopedPromptHook {
 public:
  ScopedPromptHook();
  explicit ScopedPromptHook(std::function<PromptAnswer(const Prompt&)> handler);
  ~ScopedPromptHook();
  ScopedPromptHook(const ScopedPromptHook&) = delete;
  ScopedPromptHook& operator=(const ScopedPromptHook&) = delete;

  void Queue(PromptAnswer answer) { queue_.push_back(std::move(answer)); }
  // Every prompt asked so far, in order.
  const std::vector<Prompt>& Prompts() const { return prompts_; }
  void Clear() { prompts_.clear(); }

  // Framework use: records `prompt` and returns the answer.
  PromptAnswer Answer(const Prompt& prompt);
  // The hook in force, or null when prompts go to the screen.
  static ScopedPromptHook* Current();

 private:
  std::function<PromptAnswer(const Prompt&)> handler_;
  std::deque<PromptAnswer> queue_;
  std::vector<Prompt> prompts_;
  ScopedPromptHook* previous_ = nullptr;
};

// Runs `driver` inside every modal loop a CDialog enters while this object lives, once the
// dialog has been initialised and shown (hooks nest: the newest one acts). The driver may send
// keys and clicks, call handlers and end the dialog; if the dialog is still open when the driver
// returns, it is ended with IDABORT so that a test never hangs.
class ScopedDialogDriver {
 public:
  explicit ScopedDialogDriver(std::function<void(CDialog&)> driver);
  ~ScopedDialogDriver();
  ScopedDialogDriver(const ScopedDialogDriver&) = delete;
  ScopedDialogDriver& operator=(const ScopedDialogDriver&) = delete;

  // Framework use.
  static ScopedDialogDriver* Current();
  void Drive(CDialog& dialog) { driver_(dialog); }

 private:
  std::function<void(CDialog&)> driver_;
  ScopedDialogDriver* previous_ = nullptr;
};

// The clock the framework measures held arrows with (steady time).
std::chrono::milliseconds SteadyNow();

// Replaces SteadyNow() by a settable time for its lifetime.
class ScopedTestClock {
 public:
  explicit ScopedTestClock(std::chrono::milliseconds start = std::chrono::milliseconds(0));
  ~ScopedTestClock();
  ScopedTestClock(const ScopedTestClock&) = delete;
  ScopedTestClock& operator=(const ScopedTestClock&) = delete;

  void Advance(std::chrono::milliseconds delta) { now_ += delta; }
  void Set(std::chrono::milliseconds now) { now_ = now; }
  std::chrono::milliseconds Now() const { return now_; }
  static ScopedTestClock* Current();

 private:
  std::chrono::milliseconds now_;
  ScopedTestClock* previous_ = nullptr;
};

// Runs one auto-repeat step of the arrow held on `spin` (mouse button down on an arrow), as
// the repeat timer would at SteadyNow(). False when no arrow is held.
bool TickHeldArrow(CSpinButtonCtrl& spin);

}  // namespace framework
