// The font chooser window behind CFontDialog: face, style, size, underline, strike-out, colour
// and a sample, opening on a font description and a colour. The faces offered start with the
// Chinese names the drawing layer maps (隶书, 宋体, ...); the sample is drawn by the drawing layer
// in the face, size and colour the stamp will have.
#pragma once

#include "platform/gdi/types.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace framework {

class FontChooser : public QDialog {
 public:
  // `effects` offers underline, strike-out and colour.
  FontChooser(const gdi::LOGFONT& initial, gdi::COLORREF color, bool effects, QWidget* parent);

  // The description as chosen: `initial` with the face, height, weight (kept unless the
  // boldness changed), italic, underline and strike-out of the controls.
  gdi::LOGFONT Result() const;
  gdi::COLORREF Color() const { return color_; }
  int PointSize() const;  // points; 0 when the size box holds no positive number
  void SetColor(gdi::COLORREF color);

  QComboBox* face_box() const { return face_; }
  QComboBox* style_box() const { return style_; }   // 0 regular, 1 italic, 2 bold, 3 bold italic
  QComboBox* size_box() const { return size_; }
  QCheckBox* underline_box() const { return underline_; }
  QCheckBox* strike_out_box() const { return strike_out_; }
  QPushButton* color_button() const { return color_button_; }
  // The sample as shown (reduced when it is larger than the box) and as drawn at full size.
  QLabel* preview() const { return preview_; }
  const QImage& sample() const { return sample_; }
  // "实际字体：<family>": the installed family the sample, and the stamp, are drawn with.
  QLabel* sample_face() const { return sample_face_; }

 private:
  void UpdatePreview();

  gdi::LOGFONT initial_;
  gdi::COLORREF color_;
  QComboBox* face_ = nullptr;
  QComboBox* style_ = nullptr;
  QComboBox* size_ = nullptr;
  QCheckBox* underline_ = nullptr;
  QCheckBox* strike_out_ = nullptr;
  QPushButton* color_button_ = nullptr;
  QLabel* preview_ = nullptr;
  QLabel* sample_face_ = nullptr;
  QImage sample_;
};

}  // namespace framework
