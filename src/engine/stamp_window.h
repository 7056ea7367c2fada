// StampWindow: what the engine needs of its window. The main window implements it with its
// controls, the command-line stamper with the terminal, tests with a recorder.
#pragma once

#include <string>

#include "engine/file_outcome.h"

// Control identifiers the engine addresses.
inline constexpr int kIdRunButton = 1015;       // "添加水印(&A)"
inline constexpr int kIdExitButton = 1;         // "退出程序(&E)"
inline constexpr int kIdSourceEdit = 1006;
inline constexpr int kIdTargetEdit = 1008;
inline constexpr int kIdOverlayTextEdit = 1012;
inline constexpr int kIdOverlayImageEdit = 1020;
inline constexpr int kIdProgressBar = 1009;
inline constexpr int kIdFoundLabel = 1053;
inline constexpr int kIdStampedLabel = 1054;
inline constexpr int kIdFailedLabel = 1055;
inline constexpr int kIdScanCaption = 1056;
inline constexpr int kIdAngleEdit = 1046;

// Message-box styles and answers.
inline constexpr unsigned kMbOk = 0x0;
inline constexpr unsigned kMbYesNo = 0x4;
inline constexpr unsigned kMbIconExclamation = 0x30;   // 48
inline constexpr unsigned kMbIconInformation = 0x40;   // 64
inline constexpr int kIdOk = 1;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;

class StampWindow {
 public:
  virtual ~StampWindow() = default;

  // Takes the values of the controls into the settings (the data exchange). False when a number
  // is malformed: the window has then shown its own message and moved the focus.
  virtual bool TakeInputs() = 0;
  // Sets the text of a label (1053 to 1056).
  virtual void SetItemText(int id, const std::string& text) = 0;
  // Moves the progress bar 1009 (0 to 100).
  virtual void SetProgress(int position) = 0;
  // Shows a message box owned by the window; returns kIdOk, kIdYes or kIdNo.
  virtual int MessageBox(const std::string& text, const std::string& caption, unsigned style) = 0;
  // Moves the keyboard focus to a control.
  virtual void SetFocus(int id) = 0;
  // Enables or disables a control (the run buttons 1015 and 1).
  virtual void EnableItem(int id, bool enable) = 0;
  // Whether the angle edit 1046 is enabled at this moment (the control rules decide it).
  virtual bool IsAngleEditEnabled() = 0;
  // Opens the target folder in the desktop's file manager.
  virtual void OpenFolder(const std::string& folder) = 0;
  // How many files RunStamping stamps at once (worker threads, each with its own images,
  // contexts and fonts). The window shows every result from the thread that called
  // RunStamping, in list order, whatever the number. 1 unless a window asks for more.
  virtual int StampJobs() { return 1; }
  // Whether the run is to stop: asked before each next file is begun (by the search and by a
  // pass), on the thread that called RunStamping. Files already begun are finished, counted and
  // reported; then the run ends without its closing message. Never, by default.
  virtual bool StopRequested() { return false; }
  // Called once for each listed file a pass has finished, in list order on the thread that
  // called RunStamping, right after its result was counted: `name` as listed, `outcome` with
  // what became of it (FailureReason gives the reason of a failed file). Nothing by default.
  virtual void FileFinished(const std::string& name, const FileOutcome& outcome) {
    (void)name;
    (void)outcome;
  }
};
