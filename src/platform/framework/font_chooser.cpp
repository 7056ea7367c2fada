/*
 * Builds the font window and keeps its sample in step with its controls. The constructor fills the
 * controls from the initial description, then connects them, so that a later change of face,
 * style, size or effect runs UpdatePreview. That method reads the controls back through Result,
 * has the sample drawn and shows it, reduced if need be. The colour has no control holding its
 * value: it lives in color_, and SetColor changes it, repaints the button's swatch and redraws the
 * sample.
 */
#include "platform/framework/font_chooser.h"

#include "platform/framework/font_dialog.h"
#include "platform/framework/font_sample.h"
#include "platform/framework/framework_texts.h"
#include "platform/framework/qt_translations.h"
#include "platform/framework/text.h"
#include "platform/gdi/face_names.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

namespace framework {
namespace {

// Only suggestions: the size box is editable, so other whole point sizes can be typed.
constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kBoldWeight = 600;  // from here on a weight counts as bold
// The largest sample shown at its own size; a larger one is shown reduced to fit.
constexpr int kShownWidth = 560;
constexpr int kShownHeight = 200;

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
    // A surrogate pair is converted as one piece; its halves taken singly would not convert to the
    // character. The length limit is then tested on whole pieces, in bytes, leaving one byte for
    // the terminator.
    qsizetype length = face[i].isHighSurrogate() && i + 1 < face.size() ? 2 : 1;
    const std::string piece = ToNarrow(face.mid(i, length));
    if (narrow.size() + piece.size() > static_cast<std::size_t>(gdi::LF_FACESIZE - 1)) break;
    narrow += piece;
    i += length - 1;
  }
  // Clearing the whole field first supplies the terminator and removes the tail of a longer
  // earlier name.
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
  // The Chinese names the stamp's faces are known by come first, under those names; the
  // installed families follow.
  QStringList faces;
  for (const std::string& name : gdi::MappedChineseFaceNames()) faces << QString::fromUtf8(name.c_str());
  for (const QString& family : QFontDatabase::families())
    if (!faces.contains(family)) faces << family;
  face_->addItems(faces);
  // Pressing Enter on a typed face must not add it to the list.
  face_->setInsertPolicy(QComboBox::NoInsert);
  // Set after the items, since filling an empty box selects its first entry. The length is bounded
  // because a name that fills the field may have no terminator.
  face_->setEditText(ToQString(std::string(initial.lfFaceName,
                                           strnlen(initial.lfFaceName, gdi::LF_FACESIZE))));

  style_ = new QComboBox(this);
  style_->addItems({FromUtf8(kRegularStyle.Get()), FromUtf8(kItalicStyle.Get()), FromUtf8(kBoldStyle.Get()),
                    FromUtf8(kBoldItalicStyle.Get())});
  // The index is 2 for bold plus 1 for italic, so weight 700 with italic gives 3; Result takes it
  // apart the same way.
  style_->setCurrentIndex((initial.lfWeight >= kBoldWeight ? 2 : 0) + (initial.lfItalic ? 1 : 0));

  size_ = new QComboBox(this);
  size_->setEditable(true);
  for (const int points : kSizes) size_->addItem(QString::number(points));
  size_->setEditText(QString::number(PointsFromLogFontHeight(initial.lfHeight)));

  // Each label names its box with a mnemonic: Alt and the letter go to the box.
  const std::pair<const shell::UiText*, QComboBox*> labels[] = {
      {&kFaceLabel, face_}, {&kStyleLabel, style_}, {&kSizeLabel, size_}};
  for (int column = 0; column < 3; ++column) {
    auto* label = new QLabel(FromUtf8(labels[column].first->Get()), this);
    label->setBuddy(labels[column].second);
    grid->addWidget(label, 0, column);
  }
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
  // The box is hidden, not left out, so Result still reads the check boxes and the initial
  // underline and strike-out pass through unchanged.
  effects_box->setVisible(effects);
  grid->addWidget(effects_box, 2, 0);

  auto* sample_box = new QGroupBox(FromUtf8(kSampleTitle.Get()), this);
  auto* sample_layout = new QVBoxLayout(sample_box);
  preview_ = new QLabel(sample_box);
  preview_->setMinimumSize(220, 80);
  preview_->setAlignment(Qt::AlignCenter);
  sample_layout->addWidget(preview_);
  sample_face_ = new QLabel(sample_box);
  // Plain text keeps a family name from being read as markup.
  sample_face_->setTextFormat(Qt::PlainText);
  sample_layout->addWidget(sample_face_);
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
  // Connected only now, when every control exists and holds its initial value; UpdatePreview reads
  // them all, so an earlier signal would reach null pointers.
  connect(face_, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
  connect(style_, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });
  connect(size_, &QComboBox::currentTextChanged, this, [this] { UpdatePreview(); });
  connect(underline_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  connect(strike_out_, &QCheckBox::toggled, this, [this] { UpdatePreview(); });
  // Also draws the first sample, as none of the connected signals has fired yet.
  SetColor(color);
}

// " 14 " gives 14; "10.5", "abc", "-3" and an empty box all give 0, which callers take as no
// usable size.
int FontChooser::PointSize() const {
  bool ok = false;
  const int points = size_->currentText().trimmed().toInt(&ok);
  return ok && points > 0 ? points : 0;
}

// Starting from the initial description carries over the fields that have no control here. Without
// a usable size the initial height stays as well.
gdi::LOGFONT FontChooser::Result() const {
  gdi::LOGFONT font = initial_;
  SetFaceName(&font, face_->currentText().trimmed());
  const int points = PointSize();
  if (points > 0) font.lfHeight = LogFontHeightFromPoints(points);
  const int style = style_->currentIndex();
  const bool bold = style >= 2;
  // Weight 900 left on bold stays 900 and weight 300 left on regular stays 300; only crossing the
  // 600 limit replaces the weight.
  if (bold != (initial_.lfWeight >= kBoldWeight)) font.lfWeight = bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
  font.lfItalic = (style % 2) ? 1 : 0;
  font.lfUnderline = underline_->isChecked() ? 1 : 0;
  font.lfStrikeOut = strike_out_->isChecked() ? 1 : 0;
  return font;
}

// Repaints the swatch even for an unchanged colour. The button and the sample labels must exist
// before this is called.
void FontChooser::SetColor(gdi::COLORREF color) {
  color_ = color;
  const QColor c = ToQColor(color);
  // A swatch of the colour in a dark frame, so that white and light colours show on the button.
  QPixmap swatch(16, 12);
  swatch.fill(c);
  QPainter painter(&swatch);
  painter.setPen(QColor(0x40, 0x40, 0x40));
  // A one-pixel outline covers one pixel more than the given width and height, hence the minus one
  // to stay inside the pixmap.
  painter.drawRect(0, 0, swatch.width() - 1, swatch.height() - 1);
  // Painting has to end before the icon takes its copy of the pixmap.
  painter.end();
  color_button_->setIcon(QIcon(swatch));
  UpdatePreview();
}

void FontChooser::UpdatePreview() {
  // Drawn by the drawing layer at the size the stamp will have, so the sample is what the run
  // draws; a sample too large for the box is shown reduced, whole.
  gdi::LOGFONT font = Result();
  // While the size box holds no usable number the sample falls back to 10 points; Result itself
  // keeps the initial height, so the two can differ then.
  if (PointSize() <= 0) font.lfHeight = LogFontHeightFromPoints(10);
  FontSample drawn = DrawFontSample(font, color_, kSampleText.Get());
  sample_ = drawn.picture;
  QPixmap shown = QPixmap::fromImage(sample_);
  // A sample of 1120 by 300 is halved to 560 by 150, the tighter of the two limits setting the
  // scale.
  if (shown.width() > kShownWidth || shown.height() > kShownHeight)
    shown = shown.scaled(kShownWidth, kShownHeight, Qt::KeepAspectRatio, Qt::SmoothTransformation);
  preview_->setPixmap(shown);
  // The label grows with the picture so that it is not clipped, and goes back to 220 by 80 for
  // small ones.
  preview_->setMinimumSize(std::max(220, shown.width()), std::max(80, shown.height()));
  const std::string face = shell::FormatText(kSampleFace.Get(), drawn.family.c_str());
  sample_face_->setText(QString::fromUtf8(face.c_str()));
  // The window is refitted only once shown; the call made from the constructor skips this.
  if (isVisible()) adjustSize();
}

}  // namespace framework
