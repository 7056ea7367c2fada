// The preview window ("预览"): a picture of the source folder stamped with the settings both
// windows show, drawn again shortly after any of them changes, by a worker thread so that the
// main window goes on taking input. Below it, the settings panel. Non-modal and resizable; it
// opens beside the main window and lives until the main window goes. It is a window of its own
// parented to the main window, so the main window's modal loop lets it take input.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "ui/preview_worker.h"

class CStamperDlg;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class SettingsPanel;

class PreviewWindow : public QWidget {
 public:
  // Watches `dlg`'s controls and settings; `dlg` (whose window must exist) outlives it.
  explicit PreviewWindow(CStamperDlg& dlg);
  ~PreviewWindow() override;

  // Shows the window beside the main window (to its right, else to its left where the screen
  // has no room) and draws the preview.
  void Open();

  // Compares the settings with those of the preview last asked for and asks for a new one when
  // they differ. The window does this itself shortly after each change; tests call it at once.
  void Refresh();
  // Shows this picture instead of the source folder's (a picture dropped on the window).
  void ShowPicture(const std::string& path);
  // The next (+1) or previous (-1) picture of the source folder.
  void Step(int direction);
  // The picture at its real size (the copy's own pixels), or reduced to fit the window.
  void SetFullSize(bool full);

  // Whether a preview asked for has not been shown yet.
  bool IsRendering() const { return shown_ < asked_; }
  // The stamped picture shown (null while a message is shown), and the texts below it.
  const QImage& Picture() const { return picture_; }
  QString MessageText() const;
  QString InfoText() const;
  SettingsPanel* Panel() const { return panel_; }

  // Called on the window's thread after each preview has been shown.
  std::function<void()> OnShown;
  // Called on the worker thread before each drawing begins (tests hold one back with it).
  void SetBeforeRender(std::function<void()> hook) { worker_->SetBeforeRender(std::move(hook)); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Shown(PreviewResult result, int number);
  // Asks for a new preview shortly (changes come in bursts while typing).
  void Soon();

  CStamperDlg& dlg_;
  std::string scratch_;  // the worker's private folder, removed with the window
  QScrollArea* scroll_;
  QLabel* view_;
  QLabel* info_;
  QLabel* place_;
  QPushButton* full_size_;
  SettingsPanel* panel_;
  QTimer* soon_;
  QTimer* watch_;

  std::string dropped_;
  int index_ = 0;
  int step_ = 1;
  bool full_ = false;
  std::string last_key_;  // what the last preview asked for was drawn from
  int asked_ = 0;
  int shown_ = 0;
  QImage picture_;
  QString message_;
  std::unique_ptr<PreviewWorker> worker_;  // last: its thread ends before the rest goes
};
