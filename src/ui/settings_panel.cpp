/*
 * Keeps a panel of widgets and the main window's settings in step, in both directions.
 * ShowSettings fills the widgets from a settings struct; TakeFields reads them all back into
 * dlg_.Settings after an edit and then calls OnChanged. Filling a widget emits the same signals as
 * an edit, so showing_ is raised meanwhile and TakeFields returns at once. A preset is first
 * applied to a local copy of the settings, which reaches the window only when its entries were
 * accepted.
 */
#include "ui/settings_panel.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

#include "engine/output_names.h"
#include "engine/preset_file.h"
#include "engine/stamp_window.h"
#include "ui/preset_settings.h"
#include "ui/preview_texts.h"
#include "ui/stamper_dlg.h"
#include "ui/window_settings.h"

namespace {

// The position in this array is the combo box's index, and both ShowSettings and TakeFields
// translate through it. An index of -1 (nothing selected) is clamped to 0 and so reads as kSame.
constexpr OutputFormat kFormats[] = {OutputFormat::kSame, OutputFormat::kJpeg, OutputFormat::kPng,
                                     OutputFormat::kWebp, OutputFormat::kTiff, OutputFormat::kBmp,
                                     OutputFormat::kGif,  OutputFormat::kHeic, OutputFormat::kAvif,
                                     OutputFormat::kJxl};
// The constructor adds the captions for this array and kMetadata by hand in the same order, so a
// reordering here needs one there. ShowSettings walks both with a fixed length of 3.
constexpr ExistingOutputs kExisting[] = {ExistingOutputs::kOverwrite, ExistingOutputs::kSkip, ExistingOutputs::kFail};
constexpr MetadataChoice kMetadata[] = {MetadataChoice::kAll, MetadataChoice::kNoLocation, MetadataChoice::kNone};

QString Q(const shell::UiText& text) { return QString::fromUtf8(text.Get()); }

// Goes through the three components because a COLORREF keeps red in its lowest byte, while the
// text has red first.
QString HexOf(gdi::COLORREF color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", gdi::GetRValue(color), gdi::GetGValue(color), gdi::GetBValue(color));
  return QString::fromLatin1(text);
}

// "RRGGBB" (a leading "#" allowed) as a colour; false for anything else.
bool ColorOf(const QString& text, gdi::COLORREF* color) {
  QString hex = text.trimmed();
  if (hex.startsWith('#')) hex.remove(0, 1);
  bool ok = false;
  const uint rgb = hex.toUInt(&ok, 16);
  // On failure *color is left alone, and TakeFields relies on that to keep the old colour while
  // the text is half typed, as with "FF8". A full "FF8000" splits into 255, 128 and 0, the casts
  // dropping the higher bits.
  if (!ok || hex.size() != 6) return false;
  *color = gdi::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                    static_cast<std::uint8_t>(rgb));
  return true;
}

QSpinBox* IntField(int min, int max, QWidget* parent) {
  auto* field = new QSpinBox(parent);
  field->setRange(min, max);
  return field;
}

// A colour's hex edit with a button that opens the colour dialog on it.
QLineEdit* ColorField(QWidget* parent, QHBoxLayout* row) {
  auto* edit = new QLineEdit(parent);
  edit->setMaxLength(7);
  edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("#DDDDDD")) + 16);
  auto* choose = new QPushButton(Q(kPanelChooseColor), parent);
  choose->setFixedWidth(choose->fontMetrics().horizontalAdvance(QStringLiteral("...")) + 20);
  // With the edit as context object the connection ends when the edit is destroyed, so the lambda
  // never runs on a dead field.
  QObject::connect(choose, &QPushButton::clicked, edit, [edit] {
    gdi::COLORREF color = 0;
    const QColor initial = ColorOf(edit->text(), &color)
                               ? QColor(gdi::GetRValue(color), gdi::GetGValue(color), gdi::GetBValue(color))
                               : QColor(Qt::black);
    const QColor chosen = QColorDialog::getColor(initial, edit->window());
    // Cancelling the dialog gives an invalid colour, and the text stays. Otherwise setting the
    // text emits textChanged, which is how the choice reaches the settings.
    if (chosen.isValid())
      edit->setText(HexOf(gdi::RGB(static_cast<std::uint8_t>(chosen.red()), static_cast<std::uint8_t>(chosen.green()),
                                   static_cast<std::uint8_t>(chosen.blue()))));
  });
  row->addWidget(new QLabel(Q(kPanelColor), parent));
  row->addWidget(edit);
  row->addWidget(choose);
  return edit;
}

// Converts at 96 pixels and 72 points to the inch: a height of -48 gives 36 points. The sign of
// lfHeight only tells which kind of height is meant, so it is dropped.
double PointsOf(const gdi::HFONT& font) {
  gdi::LOGFONT description{};
  gdi::GetObject(font, sizeof(description), &description);
  return std::abs(description.lfHeight) * 72.0 / 96.0;
}

}  // namespace

SettingsPanel::SettingsPanel(CStamperDlg& dlg, QWidget* parent) : QWidget(parent), dlg_(dlg) {
  auto* stamp = new QGroupBox(Q(kPanelStampGroup), this);
  auto* stamp_grid = new QGridLayout(stamp);
  int row = 0;
  // Captures row by reference and advances it on each call, so row has to be set to 0 again before
  // the second grid is filled.
  const auto add_row = [&](QGridLayout* grid, const shell::UiText& caption, QWidget* buddy, QLayout* fields) {
    auto* label = new QLabel(Q(caption), grid->parentWidget());
    label->setBuddy(buddy);
    grid->addWidget(label, row, 0);
    grid->addLayout(fields, row, 1);
    ++row;
  };

  Size = new QDoubleSpinBox(stamp);
  SizeUnit = new QComboBox(stamp);
  SizeUnit->addItems({Q(kUnitPoints), Q(kUnitPercentOfWidth)});
  auto* size_row = new QHBoxLayout;
  size_row->addWidget(Size);
  size_row->addWidget(SizeUnit);
  size_row->addStretch();
  add_row(stamp_grid, kPanelSize, Size, size_row);

  Margin = new QDoubleSpinBox(stamp);
  MarginUnit = new QComboBox(stamp);
  MarginUnit->addItems({Q(kUnitPixels), Q(kUnitPercentOfSide)});
  auto* margin_row = new QHBoxLayout;
  margin_row->addWidget(Margin);
  margin_row->addWidget(MarginUnit);
  margin_row->addStretch();
  add_row(stamp_grid, kPanelMargin, Margin, margin_row);

  OutlineWidth = IntField(0, 200, stamp);
  auto* outline_row = new QHBoxLayout;
  outline_row->addWidget(OutlineWidth);
  OutlineColor = ColorField(stamp, outline_row);
  outline_row->addStretch();
  add_row(stamp_grid, kPanelOutline, OutlineWidth, outline_row);

  Shadow = new QCheckBox(Q(kPanelShadow), stamp);
  ShadowX = IntField(-1000, 1000, stamp);
  ShadowY = IntField(-1000, 1000, stamp);
  ShadowBlur = IntField(0, 200, stamp);
  auto* shadow_row = new QHBoxLayout;
  shadow_row->addWidget(new QLabel(Q(kPanelShadowOffset), stamp));
  shadow_row->addWidget(ShadowX);
  shadow_row->addWidget(ShadowY);
  shadow_row->addWidget(new QLabel(Q(kPanelShadowBlur), stamp));
  shadow_row->addWidget(ShadowBlur);
  ShadowColor = ColorField(stamp, shadow_row);
  shadow_row->addStretch();
  // Placed without add_row because the check box itself stands in the caption column; row must
  // then be advanced here as well.
  stamp_grid->addWidget(Shadow, row, 0);
  stamp_grid->addLayout(shadow_row, row, 1);
  ++row;

  auto* output = new QGroupBox(Q(kPanelOutputGroup), this);
  auto* output_grid = new QGridLayout(output);
  row = 0;
  Format = new QComboBox(output);
  for (OutputFormat format : kFormats)
    Format->addItem(format == OutputFormat::kSame ? Q(kFormatSame) : QString::fromLatin1(OutputFormatName(format)));
  Quality = IntField(0, 100, output);
  // The lowest value, 0, shows this text instead of a number. TakeFields stores it as -1, and
  // ShowSettings turns a negative quality back into 0.
  Quality->setSpecialValueText(Q(kQualityDefault));
  Lossless = new QCheckBox(Q(kPanelLossless), output);
  auto* format_row = new QHBoxLayout;
  format_row->addWidget(Format);
  auto* quality_label = new QLabel(Q(kPanelQuality), output);
  quality_label->setBuddy(Quality);
  format_row->addWidget(quality_label);
  format_row->addWidget(Quality);
  format_row->addWidget(Lossless);
  format_row->addStretch();
  add_row(output_grid, kPanelFormat, Format, format_row);

  NamePattern = new QLineEdit(output);
  auto* name_row = new QHBoxLayout;
  name_row->addWidget(NamePattern);
  add_row(output_grid, kPanelName, NamePattern, name_row);

  Existing = new QComboBox(output);
  Existing->addItems({Q(kExistingOverwrite), Q(kExistingSkip), Q(kExistingFail)});
  Metadata = new QComboBox(output);
  Metadata->addItems({Q(kMetadataAll), Q(kMetadataNoLocation), Q(kMetadataNone)});
  auto* existing_row = new QHBoxLayout;
  existing_row->addWidget(Existing);
  auto* metadata_label = new QLabel(Q(kPanelMetadata), output);
  metadata_label->setBuddy(Metadata);
  existing_row->addWidget(metadata_label);
  existing_row->addWidget(Metadata);
  existing_row->addStretch();
  add_row(output_grid, kPanelExisting, Existing, existing_row);

  Recursive = new QCheckBox(Q(kPanelRecursive), output);
  output_grid->addWidget(Recursive, row, 0, 1, 2);

  Problem = new QLabel(this);
  Problem->setStyleSheet(QStringLiteral("color: #b00000"));
  Problem->setWordWrap(true);
  Problem->hide();
  LoadButton = new QPushButton(Q(kPanelLoad), this);
  SaveButton = new QPushButton(Q(kPanelSave), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Problem, 1);
  buttons->addStretch();
  buttons->addWidget(LoadButton);
  buttons->addWidget(SaveButton);

  auto* groups = new QHBoxLayout;
  groups->addWidget(stamp, 1);
  groups->addWidget(output, 1);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addLayout(groups);
  layout->addLayout(buttons);

  // Runs before the connections below exist, so building the panel reports no change.
  ShowSettings(dlg_.Settings);

  const auto take = [this] { TakeFields(); };
  for (QComboBox* box : {SizeUnit, MarginUnit}) {
    // The ranges are set for the new unit before the fields are taken. The number itself stays
    // unless it falls outside: 200 points switched to percent becomes 100, and that clamping sets
    // off a take of its own.
    connect(box, &QComboBox::currentIndexChanged, this, [this, take] {
      if (!showing_) ShowUnits();
      take();
    });
  }
  for (QDoubleSpinBox* field : {Size, Margin}) connect(field, &QDoubleSpinBox::valueChanged, this, take);
  for (QSpinBox* field : {OutlineWidth, ShadowX, ShadowY, ShadowBlur, Quality})
    connect(field, &QSpinBox::valueChanged, this, take);
  for (QLineEdit* field : {OutlineColor, ShadowColor, NamePattern}) connect(field, &QLineEdit::textChanged, this, take);
  for (QCheckBox* box : {Shadow, Lossless, Recursive}) connect(box, &QCheckBox::toggled, this, take);
  // The format decides whether quality and lossless are enabled and which placeholder pattern is
  // shown, so these are refreshed along with the take.
  connect(Format, &QComboBox::currentIndexChanged, this, [this, take] {
    if (!showing_) ShowUnits();
    take();
  });
  for (QComboBox* box : {Existing, Metadata}) connect(box, &QComboBox::currentIndexChanged, this, take);
  connect(LoadButton, &QPushButton::clicked, this, [this] { AskLoad(); });
  connect(SaveButton, &QPushButton::clicked, this, [this] { AskSave(); });
}

void SettingsPanel::ShowUnits() {
  const bool size_percent = SizeUnit->currentIndex() == 1;
  Size->setDecimals(size_percent ? 1 : 1);
  // Setting a range clamps the current value, so it must come before a new value is set. The
  // percent minimum of 0.1 matters: a percentage of 0 in the settings means that points are in
  // use, and for the margin pixels.
  Size->setRange(size_percent ? 0.1 : 1.0, size_percent ? 100.0 : 1000.0);
  const bool margin_percent = MarginUnit->currentIndex() == 1;
  Margin->setDecimals(margin_percent ? 1 : 0);
  Margin->setRange(margin_percent ? 0.1 : 0.0, margin_percent ? 50.0 : 100000.0);
  const OutputFormat format = kFormats[std::max(0, Format->currentIndex())];
  Quality->setEnabled(FormatTakesQuality(format));
  Lossless->setEnabled(FormatHasLosslessMode(format));
  // The pattern a run takes when none is given.
  StampSettings unnamed;
  // Only the format is filled in, so the placeholder follows the format selected now and not the
  // pattern typed.
  unnamed.Format = format;
  NamePattern->setPlaceholderText(QString::fromStdString(EffectiveNamePattern(unnamed)));
}

void SettingsPanel::ShowSettings(const StampSettings& s) {
  showing_ = true;
  // A percentage above 0 takes precedence over the font's points or the margin's pixels.
  SizeUnit->setCurrentIndex(s.SizePercent > 0 ? 1 : 0);
  MarginUnit->setCurrentIndex(s.MarginPercent > 0 ? 1 : 0);
  // The units are selected by now, so the ranges suit the values set next. Under a percent range
  // left from before, 250 points would be cut to 100.
  ShowUnits();
  shown_points_ = PointsOf(s.TextFont);
  Size->setValue(s.SizePercent > 0 ? s.SizePercent : shown_points_);
  Margin->setValue(s.MarginPercent > 0 ? s.MarginPercent : s.MarginPixels);
  OutlineWidth->setValue(s.OutlineWidth);
  OutlineColor->setText(HexOf(s.OutlineColor));
  Shadow->setChecked(s.Shadow);
  ShadowX->setValue(s.ShadowX);
  ShadowY->setValue(s.ShadowY);
  ShadowBlur->setValue(s.ShadowBlur);
  ShadowColor->setText(HexOf(s.ShadowColor));
  for (int i = 0; i < static_cast<int>(std::size(kFormats)); ++i)
    if (kFormats[i] == s.Format) Format->setCurrentIndex(i);
  // Needed a second time because Format has only now been selected, and its signal handler skips
  // this call while showing_ is set.
  ShowUnits();
  Quality->setValue(s.Quality < 0 ? 0 : s.Quality);
  Lossless->setChecked(s.Lossless);
  NamePattern->setText(QString::fromStdString(s.NamePattern));
  for (int i = 0; i < 3; ++i) {
    if (kExisting[i] == s.Existing) Existing->setCurrentIndex(i);
    if (kMetadata[i] == s.Metadata) Metadata->setCurrentIndex(i);
  }
  Recursive->setChecked(s.Recursive);
  Problem->hide();
  // The setters emit their signals synchronously, so the flag can be lowered as soon as the last
  // one has returned.
  showing_ = false;
}

void SettingsPanel::FollowFont() {
  const double points = PointsOf(dlg_.Settings.TextFont);
  if (points == shown_points_) return;
  shown_points_ = points;
  // While a percentage is shown, the new points are only remembered and the field keeps its
  // number.
  if (SizeUnit->currentIndex() != 0) return;
  // Without the flag the new value would run TakeFields and be reported through OnChanged as an
  // edit.
  showing_ = true;
  Size->setValue(points);
  showing_ = false;
}

void SettingsPanel::TakeFields() {
  if (showing_) return;
  StampSettings& s = dlg_.Settings;
  if (SizeUnit->currentIndex() == 1) {
    s.SizePercent = Size->value();
  } else {
    s.SizePercent = 0;
    // Points are the font's own size, as the font dialog sets it.
    gdi::LOGFONT description{};
    // The whole description is read first, so face, weight and style carry over to the new font.
    gdi::GetObject(s.TextFont, sizeof(description), &description);
    // The reverse of PointsOf: 36 points give -48. A negative height asks for the character
    // height, without the internal leading.
    const int height = -static_cast<int>(std::lround(Size->value() * 96.0 / 72.0));
    // The second test covers the field's rounding to one decimal. A height of -13 is 9.75 points
    // and shows as 9.8, which differs from shown_points_ but comes out as -13 again, so no new
    // font is made.
    if (Size->value() != shown_points_ && description.lfHeight != height) {
      shown_points_ = Size->value();
      description.lfHeight = height;
      // Zero lets the width follow from the new height; a width kept from the old size would
      // distort the letters.
      description.lfWidth = 0;
      s.TextFont = gdi::CreateFontIndirect(description);
    }
  }
  if (MarginUnit->currentIndex() == 1) {
    s.MarginPercent = Margin->value();
  } else {
    s.MarginPercent = 0;
    s.MarginPixels = static_cast<int>(std::lround(Margin->value()));
  }
  s.OutlineWidth = OutlineWidth->value();
  ColorOf(OutlineColor->text(), &s.OutlineColor);
  s.Shadow = Shadow->isChecked();
  s.ShadowX = ShadowX->value();
  s.ShadowY = ShadowY->value();
  s.ShadowBlur = ShadowBlur->value();
  ColorOf(ShadowColor->text(), &s.ShadowColor);
  s.Format = kFormats[std::max(0, Format->currentIndex())];
  s.Quality = Quality->value() == 0 ? -1 : Quality->value();
  s.Lossless = Lossless->isChecked();
  const std::string pattern = NamePattern->text().toStdString();
  std::string bad;
  // An empty pattern is accepted unchecked and leaves the choice to the placeholder's pattern. A
  // refused one is not stored: the last accepted pattern stays in the settings while the other
  // fields are still taken.
  if (pattern.empty() || CheckNamePattern(pattern, &bad)) {
    s.NamePattern = pattern;
    Problem->hide();
  } else {
    Problem->setText(QString::fromStdString(shell::FormatText(kPanelBadPattern.Get(), pattern.c_str(), bad.c_str())));
    Problem->show();
  }
  s.Existing = kExisting[std::max(0, Existing->currentIndex())];
  s.Metadata = kMetadata[std::max(0, Metadata->currentIndex())];
  s.Recursive = Recursive->isChecked();
  if (OnChanged) OnChanged();
}

bool SettingsPanel::LoadPreset(const std::string& path, std::string* error) {
  std::vector<PresetEntry> entries;
  if (!ReadPresetFile(path, &entries, error)) return false;
  StampSettings settings;
  std::string problem;
  // A malformed number in the main window is taken over by the preset's value where it has one.
  ReadWindowSettings(dlg_, &settings, &problem);
  // The entries are applied to the local copy, so a refusal returns before the main window or this
  // panel has been touched.
  if (!ApplyPresetEntries(entries, &settings, error)) return false;
  ApplyWindowSettings(dlg_, settings);
  // TakeFields ignores the signals raised here, so OnChanged is called by hand below, once for the
  // whole preset.
  ShowSettings(settings);
  if (OnChanged) OnChanged();
  return true;
}

bool SettingsPanel::SavePreset(const std::string& path, std::string* error) {
  StampSettings settings;
  // Comes before the write, so a malformed number leaves a preset already at this path as it was.
  if (!ReadWindowSettings(dlg_, &settings, error)) return false;
  return WritePresetFile(path, PresetEntriesOf(settings), error);
}

void SettingsPanel::AskLoad() {
  // Q returns a fresh string, so removing the dots for the dialog's title does not alter the
  // button's caption.
  const QString path = QFileDialog::getOpenFileName(this, Q(kPanelLoad).remove(QStringLiteral("...")), QString(),
                                                    Q(kPresetFilter));
  if (path.isEmpty()) return;
  std::string error;
  // The path is passed on in the local 8-bit encoding, unlike the name pattern, which toStdString
  // turns into UTF-8.
  if (!LoadPreset(path.toLocal8Bit().toStdString(), &error))
    dlg_.CWnd::MessageBox(error, nullptr, kMbIconExclamation);
}

void SettingsPanel::AskSave() {
  const QString path = QFileDialog::getSaveFileName(this, Q(kPanelSave).remove(QStringLiteral("...")),
                                                    QStringLiteral("pictora.toml"), Q(kPresetFilter));
  // The path is empty when the dialog was cancelled; nothing is written and no message appears.
  if (path.isEmpty()) return;
  std::string error;
  if (!SavePreset(path.toLocal8Bit().toStdString(), &error))
    dlg_.CWnd::MessageBox(error, nullptr, kMbIconExclamation);
}
