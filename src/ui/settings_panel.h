// The settings panel of the preview window: the stamp's size, margin, outline and shadow, and
// how the copies are written (format, quality, name pattern, existing outputs, metadata,
// subfolders), with the preset buttons. Each change goes straight into the main window's
// settings, which the next run from the main window uses; nothing is stored elsewhere.
#pragma once

#include <QWidget>

#include <functional>
#include <string>

#include "engine/stamp_settings.h"

class CStamperDlg;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class SettingsPanel : public QWidget {
 public:
  // Shows `dlg`'s settings; `dlg` outlives the panel.
  SettingsPanel(CStamperDlg& dlg, QWidget* parent);

  // Shows the panel's settings of `settings` (the font's size in points among them), without
  // changing anything.
  void ShowSettings(const StampSettings& settings);
  // Shows the font's size in points when the font changed behind the panel (the font dialog).
  void FollowFont();

  // Reads the preset at `path` over the main window's settings and controls and this panel.
  // False with the reason in *error (nothing changed then).
  bool LoadPreset(const std::string& path, std::string* error);
  // Writes the settings of both windows as a preset to `path`. False with the reason in *error
  // (a malformed number in the main window, or the file cannot be written).
  bool SavePreset(const std::string& path, std::string* error);

  // Called after each change the panel made to the settings.
  std::function<void()> OnChanged;

  // The fields, for the window's tests and the preview's drawing.
  QComboBox* SizeUnit;
  QDoubleSpinBox* Size;
  QComboBox* MarginUnit;
  QDoubleSpinBox* Margin;
  QSpinBox* OutlineWidth;
  QLineEdit* OutlineColor;
  QCheckBox* Shadow;
  QSpinBox* ShadowX;
  QSpinBox* ShadowY;
  QSpinBox* ShadowBlur;
  QLineEdit* ShadowColor;
  QComboBox* Format;
  QSpinBox* Quality;
  QCheckBox* Lossless;
  QLineEdit* NamePattern;
  QComboBox* Existing;
  QComboBox* Metadata;
  QCheckBox* Recursive;
  QLabel* Problem;  // why a field was not taken (a name pattern the engine refuses)
  QPushButton* LoadButton;
  QPushButton* SaveButton;

 private:
  // Takes every field into the main window's settings.
  void TakeFields();
  void AskLoad();
  void AskSave();
  // Ranges and decimals of the size and margin for their units; the quality and lossless
  // fields enabled where the format has them.
  void ShowUnits();

  CStamperDlg& dlg_;
  bool showing_ = false;  // ShowSettings is filling the fields: no change is taken
  // The font's size in points as last shown or taken: the font is made again only when the
  // field has been changed away from it, never from a field that lags behind the font dialog.
  double shown_points_ = 0;
};
