// The single picture overlay: the picture once per image, at the placement of its box, turned by
// whole degrees about its top-left corner when the angle edit is enabled. A JPEG photograph is
// stamped in place where it can be (jpeg_in_place_step.h): the same blend on the MCUs the turned
// picture touches.
#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/image_overlay_pass.h"
#include "engine/jpeg_in_place_step.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/truncate.h"

namespace {

// Where the picture's top-left corner goes on a W x H picture, the stamp made for its width
// first; nothing when the stamp cannot be made.
std::optional<gdi::POINT> PlaceSingleImage(ImageOverlayPass& pass, int W, int H) {
  if (!FitStampTo(pass, W)) return std::nullopt;
  PlacementQuery query = pass.Placement;
  query.ImageWidth = W;
  query.ImageHeight = H;
  query.Margin = pass.Margin.For(W, H);
  return ComputePlacement(query, pass.OverlayWidth, pass.OverlayHeight);
}

// The band stamp of a W x H picture: the copy blended on each band its turned box reaches, where
// it lies on the whole picture. A stamp that cannot be made fails the first band.
StreamedJpegStamp::BandStamp SingleImageBands(ImageOverlayPass& pass, int W, int H) {
  const std::optional<gdi::POINT> at = PlaceSingleImage(pass, W, H);
  const gdi::RECT box =
      at ? TurnedOverlayBox(pass.Turn, at->x, at->y, pass.OverlayWidth, pass.OverlayHeight) : gdi::RECT{};
  return [&pass, at, box](CRasterImage& band, CRasterImage&, int top, int rows) {
    if (!at) return false;
    if (box.bottom <= top || box.top >= top + rows) return true;
    BitmapSelection image(*pass.ImageDc, band);
    if (!image.Selected()) return false;
    BlendOverlayCopy(pass, at->x, at->y - top);
    return true;
  };
}

}  // namespace

std::unique_ptr<ImageOverlayPass> BeginSingleImagePass(const StampSettings& settings, bool angle_edit_enabled) {
  // A single picture turns by whole degrees only.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginImageOverlayPass(settings, -static_cast<double>(effective_angle) * 0.017453292519943295,
                                    settings.Angle);
  if (!pass) return nullptr;
  pass->Placement = PlacementQueryFor(settings, angle_edit_enabled);
  pass->InPlace = InPlaceRuleOf(settings);
  return pass;
}

FileOutcome StampSingleImageFile(ImageOverlayPass& pass, const FileNode& file) {
  std::optional<gdi::POINT> at;
  const InPlaceStamp in_place{
      [&](int W, int H) {
        // A stamp that cannot be made changes "everything": the pixel path then fails the file.
        at = PlaceSingleImage(pass, W, H);
        return at ? TurnedOverlayBox(pass.Turn, at->x, at->y, pass.OverlayWidth, pass.OverlayHeight)
                  : gdi::RECT{0, 0, W, H};
      },
      [&](CRasterImage& band, gdi::POINT origin) {
        BitmapSelection image(*pass.ImageDc, band);
        if (!at || !image.Selected()) return false;
        BlendOverlayCopy(pass, at->x - origin.x, at->y - origin.y);
        return true;
      }};
  const std::string source = SourceOf(file, pass.SourceFolder);
  const std::string output = OutputOf(file, pass.TargetFolder, kPrefixImage);
  if (std::optional<FileOutcome> done =
          StampJpegInPlace(pass.InPlace, source, output, pass.Save, pass.MakeFolders, pass.FileImage, in_place))
    return *done;
  const BandStampFor bands = [&pass](int W, int H) { return SingleImageBands(pass, W, H); };
  if (std::optional<FileOutcome> done = StampFileStreamed(StreamedImageFile(pass, file), bands)) return *done;
  return StampImageFile(pass, file, [](ImageOverlayPass& pass, int W, int H) {
    const std::optional<gdi::POINT> at = PlaceSingleImage(pass, W, H);
    if (at) BlendOverlayCopy(pass, at->x, at->y);
    return at.has_value();
  });
}

int StampSingleImage(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  const bool lend = LendsJobsToFiles(jobs, state);
  const auto begin = [&] {
    auto pass = BeginSingleImagePass(settings, angle_edit_enabled);
    if (pass) pass->LendJobs = lend;
    return pass;
  };
  if (!RunPasses(jobs, state, window, begin, StampSingleImageFile)) {
    ReportUnreadableOverlay(window);
    return 0;
  }
  return 1;
}
