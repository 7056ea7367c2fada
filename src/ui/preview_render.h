// One preview picture: a picture of the source folder (or one the user dropped), reduced to fit
// the preview, stamped by the engine's own renderer with the settings reduced in the same
// proportion. Runs on any thread; everything it makes lives in a scratch folder of its own.
#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/stamp_settings.h"

// What one drawing leaves for the next, so that a change of the settings alone does not decode
// and reduce the same picture again: the picture last decoded, and the reduced copy last written
// to the scratch folder. Owned by whoever draws one preview after the other (one thread).
struct PreviewCache {
  std::string Path;                          // the picture, "" for none
  std::uintmax_t Bytes = 0;                  // its file's size and time, as it was decoded
  std::filesystem::file_time_type Modified;
  int Width = 0, Height = 0;                 // its size upright
  int ReducedWidth = 0, ReducedHeight = 0;   // the reduced copy in the scratch folder; 0: none
};

struct PreviewJob {
  StampSettings Settings;         // the settings as the windows show them
  bool AngleEditEnabled = true;   // whether the main window's angle edit is enabled
  std::string PicturePath;        // a picture to show; "" for the Index-th of the source folder
  int Index = 0;                  // place in the source folder's sorted names (wraps round)
  int Step = 1;                   // +1 or -1: where to look on when that file is no picture
  // The room the reduced picture must fit, in pixels (never enlarged); 0 x 0: full size.
  int MaxWidth = 720;
  int MaxHeight = 540;
  std::string ScratchFolder;      // an existing folder the preview may fill and empty; "": none
  PreviewCache* Cache = nullptr;  // kept between drawings into the same scratch folder; may be null
};

struct PreviewResult {
  // The message a run would give for these settings, or why there is nothing to show; empty
  // when Picture holds the stamped picture.
  std::string Message;
  QImage Picture;
  std::string PicturePath;  // the picture shown
  int Index = 0;            // its place among the folder's names (a dropped one: the job's)
  std::string OutputName;   // the name its stamped copy gets in the target folder
  int Width = 0;            // the picture's (and its copy's) size in pixels
  int Height = 0;
  double Scale = 1.0;       // Picture's width over Width
};

// The preview for `job`. Never throws; every failure is a Message.
PreviewResult RenderPreview(const PreviewJob& job);

// The settings of a stamp on a picture `source_width` pixels wide, reduced by `scale` for its
// reduced copy: font height, margin, exact position, outline and shadow in proportion, and a
// picture overlay of its own size (`overlay_width` pixels wide) given as the share of the width
// it covers. Sizes relative to the picture stay as they are.
StampSettings ReducedSettings(const StampSettings& settings, double scale, int source_width, int overlay_width);

class CRasterImage;
// A copy of the picture `image` holds as premultiplied 32-bit pixels; null when it holds none.
QImage ImageOf(const CRasterImage& image);
// `image` reduced to `width` × `height` by area averaging (the engine's resampler).
QImage ReducedImage(const QImage& image, int width, int height);
