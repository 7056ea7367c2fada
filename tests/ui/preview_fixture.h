// What the preview window's tests share: the window opened from the main window, a wait for the
// preview asked for, the real run's copy reduced as the preview reduces it, and the comparison
// of two pictures.
#pragma once

#include <QEventLoop>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "image/raster_image.h"
#include "ui/preview_render.h"
#include "ui/preview_window.h"
#include "ui/settings_panel.h"
#include "ui_fixture.h"

// How far a picture lies from a reference of the same size, where either holds a stamp: for
// each pixel where one of them differs from `plain` (the picture without the stamp) by more
// than 24 in a channel, the closest match of that pixel in the other within `shift` pixels
// (a glyph drawn a pixel off weighs little, a stamp misplaced, missized, recoloured or missing
// weighs much), as the mean absolute difference per channel. 1e9 when the sizes differ.
// Whether two pixels differ by more than 24 in a channel: more than the noise of resampling.
inline bool Differs(QRgb u, QRgb v) {
  return std::abs(qRed(u) - qRed(v)) > 24 || std::abs(qGreen(u) - qGreen(v)) > 24 ||
         std::abs(qBlue(u) - qBlue(v)) > 24;
}

struct PictureDistance {
  double ink_mean = 0;
  int ink_pixels = 0;  // the pixels weighed
  double ink_ratio = 0;  // the pixels of the stamp in the picture over those in the reference
};

inline PictureDistance DistanceOf(const QImage& a_image, const QImage& b_image, const QImage& plain_image, int shift) {
  const QImage a = a_image.convertToFormat(QImage::Format_RGB32);
  const QImage b = b_image.convertToFormat(QImage::Format_RGB32);
  const QImage p = plain_image.convertToFormat(QImage::Format_RGB32);
  if (a.size() != b.size() || a.size() != p.size()) return {1e9, 0};
  const auto at = [](const QImage& image, int x, int y) {
    return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x];
  };
  const auto diff = [](QRgb u, QRgb v) {
    return std::abs(qRed(u) - qRed(v)) + std::abs(qGreen(u) - qGreen(v)) + std::abs(qBlue(u) - qBlue(v));
  };
  PictureDistance d;
  double total = 0;
  int counts[2] = {0, 0};
  int side = 0;
  for (const auto& [one, other] : {std::pair{&a, &b}, std::pair{&b, &a}}) {
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        const QRgb here = at(*one, x, y);
        if (!Differs(here, at(p, x, y))) continue;
        int best = 1 << 30;
        for (int dy = -shift; dy <= shift; ++dy)
          for (int dx = -shift; dx <= shift; ++dx) {
            const int u = x + dx, v = y + dy;
            if (u >= 0 && v >= 0 && u < a.width() && v < a.height())
              best = std::min(best, diff(here, at(*other, u, v)));
          }
        total += best;
        ++d.ink_pixels;
        ++counts[side];
      }
    }
    ++side;
  }
  d.ink_ratio = counts[1] > 0 ? static_cast<double>(counts[0]) / counts[1] : 0;
  d.ink_mean = d.ink_pixels > 0 ? total / (3.0 * d.ink_pixels) : 0;
  return d;
}

// The picture a file decodes to, or null.
inline QImage LoadedPicture(const std::string& path) {
  CRasterImage image;
  if (image.Load(path.c_str()) < 0) return {};
  return ImageOf(image);
}

class PreviewFixture : public UiFixture {
 protected:
  // The main window with a source folder of generated pictures and a target folder, and the
  // preview opened from its system menu.
  PreviewWindow& OpenPreview() {
    CStamperDlg& dlg = OpenWindow();
    source_ = root_ + "/source";
    target_ = root_ + "/target";
    std::filesystem::create_directories(source_);
    std::filesystem::create_directories(target_);
    EXPECT_TRUE(WritePicture(source_ + "/a.png", 1200, 800));
    dlg.SetDlgItemText(IDC_SOURCE_EDIT, source_);
    dlg.SetDlgItemText(IDC_TARGET_EDIT, target_);
    dlg.SetDlgItemText(IDC_OVERLAY_TEXT, "Pictora 预览");
    dlg.OnSysCommand(IDM_PREVIEW, 0);
    PreviewWindow* preview = dlg_->OnPreview();
    EXPECT_NE(preview, nullptr);
    return *preview;
  }

  // Asks for the preview of the settings as they stand and waits until it is shown (on the
  // window's own event loop; a stuck worker fails the test after a minute instead of hanging).
  void Shown(PreviewWindow& preview) {
    preview.Refresh();
    bool timed_out = false;
    while (preview.IsRendering() && !timed_out) {
      QEventLoop loop;
      preview.OnShown = [&loop] { loop.quit(); };
      QTimer::singleShot(60000, &loop, [&] {
        timed_out = true;
        loop.quit();
      });
      if (preview.IsRendering()) loop.exec();
    }
    preview.OnShown = nullptr;
    ASSERT_FALSE(timed_out) << "the preview was not shown";
  }

  // Stamps the folder with the main window's run button and returns the copy `name` reduced to
  // `size` as the preview reduces its picture.
  QImage RealCopyReduced(const std::string& name, QSize size) {
    hook_.Clear();
    Button(IDC_RUN)->Click();
    const QImage copy = LoadedPicture(target_ + "/" + name);
    if (copy.isNull()) return {};
    return ReducedImage(copy, size.width(), size.height());
  }

  std::string source_, target_;
};
