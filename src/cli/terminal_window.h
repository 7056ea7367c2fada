// TerminalWindow: the engine's window for the command-line stamper. Messages go to standard
// error, the counters and the progress bar become a one-line bar on a terminal, and the one
// question the engine asks (create the missing target folder?) is answered by --create-target:
// without it the run stops with a message that says to pass it.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "cli/report_file.h"
#include "engine/stamp_window.h"

class TerminalWindow : public StampWindow {
 public:
  struct Settings {
    bool show_progress = false;   // draw the bar (standard error is a terminal and not --quiet)
    bool quiet = false;           // print nothing but errors (the failed files among them)
    bool create_target = false;   // answer Yes to the target-folder question
    bool open_when_done = false;
    bool angle_edit_enabled = true;  // mirrors the window's rule for the chosen placement
    int jobs = 1;                    // files stamped at once
    ReportFile* report = nullptr;    // --report: every finished file gets its line there
  };

  TerminalWindow(std::FILE* err, const Settings& settings);

  bool TakeInputs() override { return true; }
  void SetItemText(int id, const std::string& text) override;
  void SetProgress(int position) override;
  int MessageBox(const std::string& text, const std::string& caption, unsigned style) override;
  void SetFocus(int) override {}
  void EnableItem(int, bool) override {}
  bool IsAngleEditEnabled() override { return settings_.angle_edit_enabled; }
  void OpenFolder(const std::string& folder) override;
  int StampJobs() override { return settings_.jobs; }
  // True once an interrupt came (see interrupts.h).
  bool StopRequested() override;
  // A failed file is named on standard error as "NAME: REASON", --quiet or not; with a report,
  // every file gets its line there.
  void FileFinished(const std::string& name, const FileOutcome& outcome) override;

  // True once the engine reported a problem that stops the run (an input check, the empty
  // folder, an overlay picture that does not open): the exit status is then 2.
  bool Rejected() const { return rejected_; }
  bool Completed() const { return completed_; }
  int Found() const { return found_; }
  int Stamped() const { return stamped_; }
  int Failed() const { return failed_; }
  // Clears the progress line so that the summary starts on a clean line.
  void FinishProgress();

 private:
  void DrawBar();

  std::FILE* err_;
  Settings settings_;
  bool rejected_ = false;
  bool completed_ = false;
  bool bar_drawn_ = false;
  int found_ = 0, stamped_ = 0, failed_ = 0, progress_ = 0;
  std::chrono::steady_clock::time_point started_;
};
