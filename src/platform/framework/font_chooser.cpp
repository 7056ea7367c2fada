#include "platform/framework/font_chooser.h"

#include "platform/framework/font_dialog.h"
#include "platform/framework/framework_texts.h"
#include "platform/framework/qt_translations.h"
#include "platform/framework/text.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstring>

namespace framework {
namespace {

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kBoldWeight = 600;  // from here on a weight counts as bold

QColor ToQColor(gdi::COLORREF c) {
  return QColor(gdi::GetRValue(c), gdi::GetGValue(c), gdi::GetBValue(c));
}

gdi::COLORREF FromQColor(const QColor& c) {
  return gdi::RGB(static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                  static_cast<std::uint8_t>(c.blue()));
}

// Copies `face` into the fixed-size name field, cutting at a character boundary.
void SetFaceName(gdi::LOGFONT* font, const QString& face) {
  std::string narrow;
  for (qsizetype i = 0; i < face.size(); ++i) {
    qsizetype length = face[i].isHighSurrogate() && i + 1 < face.size() ? 2 : 1;
    const std::string piece = ToNarrow(face.mid(i, length));
    if (narrow.size() + piece.size() > static_cast<std::size_t>(gdi::LF_FACESIZE - 1)) break;
    narrow += piece;
    i += length - 1;
  }
  std::memset(font->lfFaceName, 0, sizeof(font->lfFaceName));
  std::memcpy(font->lfFaceName, narrow.data(), narrow.size());
}

}  // namespace

FontChooser::FontChooser(const gdi::LOGFONT& initial, gdi::COLORREF color, bool effects,
                         QWidget* parent)
    : QDialog(parent), initial_(initial), color_(color) {
  setWindowTitle(FromUtf8(kFontTitle.Get()));
  auto* grid = new QGridLayout;

  face_ = new QComboBox(this);
  face_->setEditable(true);  // a face that is not installed (隶书) is kept as its name
  face_->addItems(QFontDatabase::families());
  face_->setInsertPolicy(QComboBox::NoInsert);
  face_->setEditText(ToQString(std::string(initial.lfFaceName,
                                           strnlen(initial.lfFaceName, gdi::LF_FACESIZE))));

  style_ = new QComboBox(this);
  style_->addItems({FromUtf8(kRegularStyle.Get()), FromUtf8(kItalicStyle.Get()), FromUtf8(kBoldStyle.Get()),
                    FromUtf8(kBoldItalicStyle.Get())});
  style_->setCurrentIndex((initial.lfWeight >= kBoldWeight ? 2 : 0) + (initial.lfItalic ? 1 : 0));

  size_ = new QComboBox(this);
  size_->setEditable(true);
  for (const int points : kSizes) size_->addItem(QString::number(points));
  size_->setEditText(QString::number(PointsFromLogFontHeight(initial.lfHeight)));

  grid->addWidget(new QLabel(FromUtf8(kFaceLabel.Get()), this), 0, 0);
  grid->addWidget(new QLabel(FromUtf8(kStyleLabel.Get()), this), 0, 1);
  grid->addWidget(new QLabel(FromUtf8(kSizeLabel.Get()), this), 0, 2);
  grid->addWidget(face_, 1, 0);
  grid->addWidget(style_, 1, 1);
  grid->addWidget(size_, 1, 2);

  auto* effects_box = new QGroupBox(FromUtf8(kEffectsTitle.Get()), this);
  auto* effects_layout = new QVBoxLayout(effects_box);
  strike_out_ = new QCheckBox(FromUtf8(kStrikeOutBox.Get()), effects_box);
  underline_ = new QCheckBox(FromUtf8(kUnderlineBox.Get()), effects_box);
  strike_out_->setChecked(initial.lfStrikeOut != 0);
  underline_->setChecked(initial.lfUnderline != 0);
  color_button_ = new QPushButton(FromUtf8(kColorButton.Get()), effects_box);
  effects_layout->addWidget(strike_out_);
  effects_layout->addWidget(underline_);
  effects_layout->addWidget(color_button_);
  effects_box->setVisible(effects);
  grid->addWidget(effects_box, 2, 0);

  auto* sample_box = new QGroupBox(FromUtf8(kSampleTitle.Get()), this);
  auto* sample_layout = new QVBoxLayout(sample_box);
  preview_ = new QLabel(FromUtf8(kSampleText.Get()), sample_box);
  preview_->setMinimumSize(220, 80);
  preview_->setAlignment(Qt::AlignCenter);
  sample_layout->addWidget(preview_);
  grid->addWidget(sample_box, 2, 1, 1, 2);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  buttons->button(QDialogButtonBox::Ok)->setText(FromUtf8(kOkButton.Get()));
  buttons->button(QDialogButtonBox::Cancel)->setText(FromUtf8(kCancelButton.Get()));
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(grid);
  layout->addWidget(buttons);

  connect(color_button_, &QPushButton::clicked, this, [this] {
    InstallQtTranslations();
    const QColor chosen = QColorDialog::getColor(ToQColor(color_), this);
    if (chosen.isValid()) SetColor(FromQColor(chosen));
  });
  connect(face_, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
  connect(style_, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(size_, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
  connect(underline_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(strike_out_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  SetColor(color);
}

int FontChooser::PointSize() const {
  bool ok = false;
  const int points = size_->currentText().trimmed().toInt(&ok);
  return ok && points > 0 ? points : 0;
}

gdi::LOGFONT FontChooser::Result() const {
  gdi::LOGFONT font = initial_;
  SetFaceName(&font, face_->currentText().trimmed());
  const int points = PointSize();
  if (points > 0) font.lfHeight = LogFontHeightFromPoints(points);
  const int style = style_->currentIndex();
  const bool bold = style >= 2;
  if (bold != (initial_.lfWeight >= kBoldWeight)) font.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
  font.lfItalic = (style % 2) ? 1 : 0;
  font.lfUnderline = underline_->isChecked() ? 1 : 0;
  font.lfStrikeOut = strike_out_->isChecked() ? 1 : 0;
  return font;
}

void FontChooser::SetColor(gdi::COLORREF color) {
  color_ = color;
  const QColor c = ToQColor(color);
  color_button_->setStyleSheet(
      QStringLiteral("QPushButton { border-left: 16px solid %1; padding-left: 4px; }").arg(c.name()));
  UpdatePreview();
}

void FontChooser::UpdatePreview() {
  QFont font;
  font.setFamilies({face_->currentText().trimmed(), QStringLiteral("Noto Sans CJK SC")});
  const int points = PointSize();
  font.setPixelSize(points > 0 ? -LogFontHeightFromPoints(std::min(points, 72)) : 13);
  const int style = style_->currentIndex();
  font.setBold(style >= 2);
  font.setItalic(style % 2 == 1);
  font.setUnderline(underline_->isChecked());
  font.setStrikeOut(strike_out_->isChecked());
  preview_->setFont(font);
  QPalette palette = preview_->palette();
  palette.setColor(QPalette::WindowText, ToQColor(color_));
  preview_->setPalette(palette);
}

}  // namespace framework
