/*
 * Stands in for a dialog on the command line: calls that would update labels or show boxes become
 * a redrawn status line, stderr messages and flags. The counters and progress only feed DrawBar
 * and the getters, while MessageBox sets rejected_ or completed_ for the caller to read
 * afterwards. Whatever prints a message while a run is going should call FinishProgress first, or
 * the text lands on the bar.
 */
#include "cli/terminal_window.h"

#include <cstdlib>

#include "cli/cli_texts.h"
#include "engine/check_inputs.h"
#include "engine/run_stamping.h"
#include "cli/interrupts.h"
#include "platform/shell/shell.h"

namespace {

int ParseCount(const std::string& text) { return std::atoi(text.c_str()); }

}  // namespace

// Settings are copied but the report is only pointed to, so it must outlive the window. The rate
// shown in the bar is measured from this moment.
TerminalWindow::TerminalWindow(std::FILE* err, const Settings& settings)
    : err_(err), settings_(settings), started_(std::chrono::steady_clock::now()) {}

void TerminalWindow::SetItemText(int id, const std::string& text) {
  switch (id) {
    case kIdFoundLabel: found_ = ParseCount(text); break;
    case kIdStampedLabel: stamped_ = ParseCount(text); break;
    case kIdFailedLabel: failed_ = ParseCount(text); break;
    default: return;  // the scan caption
  }
  DrawBar();
}

void TerminalWindow::SetProgress(int position) {
  progress_ = position;
  DrawBar();
}

void TerminalWindow::DrawBar() {
  if (!settings_.show_progress) return;
  constexpr int kWidth = 30;
  // Integer division rounds down: progress 45 gives 13 filled cells and 17 blank ones, so the bar
  // is full only at 100.
  const int filled = progress_ * kWidth / 100;
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
  // Failed files count as work done, skipped ones do not: 30 stamped and 10 failed in 20 seconds
  // give 2.0.
  const double rate = seconds > 0 ? (stamped_ + failed_) / seconds : 0.0;
  std::fprintf(err_, kProgressLine.Get(), filled,
               "##############################", kWidth - filled, "", progress_, found_, stamped_,
               failed_, rate);
  std::fflush(err_);
  bar_drawn_ = true;
}

void TerminalWindow::FinishProgress() {
  if (bar_drawn_) {
    // Returns to the first column and erases to the end of the line; the next DrawBar paints the
    // bar again.
    std::fputs("\r\033[K", err_);
    bar_drawn_ = false;
  }
}

int TerminalWindow::MessageBox(const std::string& text, const std::string& caption, unsigned style) {
  // The caption of the message that ends a run normally; every other message stops the run.
  if (caption == kDoneCaption.Get()) {
    completed_ = true;
    return kIdOk;
  }
  FinishProgress();
  // The low four bits hold the buttons; the mask drops the icon flag that CheckInputs combines
  // with them.
  if ((style & 0xF) == kMbYesNo) {
    // The only question is whether to create the missing target folder. The command line never
    // asks: --create-target answers it, and without it the run stops with what to pass. The
    // question is the folder followed by its words.
    if (settings_.create_target) return kIdYes;
    std::string folder = text;
    const std::string question = kCreateTargetQuestion.Get();
    if (folder.ends_with(question)) folder.resize(folder.size() - question.size());
    const std::string message = shell::FormatText(kTargetMissing.Get(), folder.c_str());
    std::fprintf(err_, "%s: %s\n", caption.c_str(), message.c_str());
    rejected_ = true;
    // Any answer but Yes makes CheckInputs return 0 before it creates the folder.
    return kIdNo;
  }
  std::fprintf(err_, "%s: %s\n", caption.empty() ? "pictora-cli" : caption.c_str(), text.c_str());
  rejected_ = true;
  return kIdOk;
}

bool TerminalWindow::StopRequested() { return InterruptSignal() != 0; }

// The report gets its line before the early return, so stamped and skipped files are recorded
// although only failures are printed.
void TerminalWindow::FileFinished(const std::string& name, const FileOutcome& outcome) {
  if (settings_.report != nullptr) settings_.report->Write(name, outcome);
  if (outcome.Stamped() || outcome.Skipped) return;
  FinishProgress();
  std::fprintf(err_, "%s: %s\n", name.c_str(), FailureReason(outcome).c_str());
}

void TerminalWindow::OpenFolder(const std::string& folder) {
  if (settings_.open_when_done && !shell::OpenInFileManager(folder)) {
    // A folder that cannot be opened only prints a message; rejected_ and completed_ stay as they
    // were.
    std::fprintf(err_, kCannotOpenFolder.Get(), folder.c_str());
  }
}
