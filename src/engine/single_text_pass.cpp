// The single text overlay: the text once per image, at the placement of its box, turned by whole
// degrees when the angle edit is enabled, and blended over its ink alone. A JPEG photograph is
// stamped in place where it can be (jpeg_in_place_step.h): the same drawing on the MCUs the ink
// touches.
#include <algorithm>
#include <optional>

#include "engine/bitmap_selection.h"
#include "engine/jpeg_in_place_step.h"
#include "engine/per_file_steps.h"
#include "engine/stamp_pass.h"
#include "engine/streamed_file_step.h"
#include "engine/text_overlay_pass.h"
#include "engine/truncate.h"

namespace {

// Where the text goes on a W x H picture: the stamp in its size (its font selected into the
// text context), the box's corner, and the rectangle blended: wherever a coat of a line puts
// ink, turned or not (overhangs of italic and wide glyphs included), clipped to the picture.
// Outside it the two copies hold the same pixels, so nothing else would change.
struct SingleTextPlan {
  const TextStamp* Stamp = nullptr;
  gdi::POINT At{};
  gdi::RECT Blend{};
};

SingleTextPlan PlanSingleText(TextOverlayPass& pass, int W, int H) {
  SingleTextPlan plan;
  plan.Stamp = &TextStampFor(pass, W);
  PlacementQuery query = pass.Placement;
  query.ImageWidth = W;
  query.ImageHeight = H;
  query.Margin = pass.Margin.For(W, H);
  plan.At = ComputePlacement(query, plan.Stamp->Box.cx, plan.Stamp->Box.cy);
  const gdi::RECT ink = StampInkBox(*pass.TextDc, *plan.Stamp, pass.Layout, plan.At.x, plan.At.y);
  plan.Blend = gdi::RECT{std::max(ink.left, 0), std::max(ink.top, 0), std::min(ink.right, W), std::min(ink.bottom, H)};
  return plan;
}

// Draws the text onto the text copy and blends it onto the base copy, the base copy holding the
// picture from its pixel `base_origin` on and the text copy from `text_origin` on (a part of the
// picture round the blend: only what the blend reads).
void LaySingleText(TextOverlayPass& pass, const SingleTextPlan& plan, gdi::POINT base_origin, gdi::POINT text_origin) {
  for (std::size_t coat = 0; coat < pass.Layout.Coats.size(); ++coat) {
    ApplyCoat(*pass.TextDc, pass.Layout.Coats[coat]);
    DrawCoat(*pass.TextDc, *plan.Stamp, pass.Layout, coat, plan.At.x - text_origin.x, plan.At.y - text_origin.y);
  }
  const gdi::RECT& blend = plan.Blend;
  if (blend.right > blend.left && blend.bottom > blend.top) {
    const int w = blend.right - blend.left, h = blend.bottom - blend.top;
    gdi::AlphaBlend(*pass.BaseDc, blend.left - base_origin.x, blend.top - base_origin.y, w, h, *pass.TextDc,
                    blend.left - text_origin.x, blend.top - text_origin.y, w, h, ConstantBlend(pass.Alpha));
  }
}

// The blend's rectangle in a picture that starts at the picture's pixel `origin`.
TextArea BlendArea(const SingleTextPlan& plan, gdi::POINT origin) {
  return [&plan, origin](TextOverlayPass&, int, int) {
    return gdi::RECT{plan.Blend.left - origin.x, plan.Blend.top - origin.y, plan.Blend.right - origin.x,
                     plan.Blend.bottom - origin.y};
  };
}

// The in-place step's drawing on the band in the base copy: its text copy made of the part of
// the band the blend reads and selected as a whole picture's would be, released once blended.
bool LaySingleTextOnBand(TextOverlayPass& pass, const SingleTextPlan& plan, gdi::POINT origin) {
  gdi::POINT text_origin{0, 0};
  if (FAILED(MakeTextCopy(pass, pass.BaseCopy, BlendArea(plan, origin), &text_origin))) return false;
  bool drawn = false;
  {
    BitmapSelection base(*pass.BaseDc, pass.BaseCopy);
    BitmapSelection text(*pass.TextDc, pass.TextCopy);
    if (base.Selected() && text.Selected()) {
      LaySingleText(pass, plan, origin, gdi::POINT{origin.x + text_origin.x, origin.y + text_origin.y});
      drawn = true;
    }
  }
  pass.TextCopy.Destroy();
  return drawn;
}

// The band stamp of a W x H picture: the text laid on each band its blend reaches, through a
// copy of the band made for it, at the place it has on the whole picture.
StreamedJpegStamp::BandStamp SingleTextBands(TextOverlayPass& pass, int W, int H) {
  return [&pass, plan = PlanSingleText(pass, W, H)](CRasterImage& band, CRasterImage& scratch, int top, int rows) {
    const gdi::RECT& blend = plan.Blend;
    if (blend.right <= blend.left || blend.bottom <= top || blend.top >= top + rows) return true;
    if (FAILED(StreamedJpegStamp::CopyPixels(band, scratch))) return false;
    BitmapSelection base(*pass.BaseDc, band);
    BitmapSelection text(*pass.TextDc, scratch);
    if (!base.Selected() || !text.Selected()) return false;
    LaySingleText(pass, plan, gdi::POINT{0, top}, gdi::POINT{0, top});
    return true;
  };
}

}  // namespace

std::unique_ptr<TextOverlayPass> BeginSingleTextPass(const StampSettings& settings, bool angle_edit_enabled) {
  // Only whole degrees turn a single text; placement still corrects with the exact angle.
  const int effective_angle = angle_edit_enabled ? TruncToInt(settings.Angle) : 0;
  auto pass = BeginTextOverlayPass(settings, ClampToInt(std::int64_t{10} * effective_angle), settings.Angle);
  pass->Placement = PlacementQueryFor(settings, angle_edit_enabled);
  pass->InPlace = InPlaceRuleOf(settings);
  return pass;
}

FileOutcome StampSingleTextFile(TextOverlayPass& pass, const FileNode& file) {
  SingleTextPlan plan;
  const InPlaceStamp in_place{
      [&](int W, int H) { return (plan = PlanSingleText(pass, W, H)).Blend; },
      [&](CRasterImage&, gdi::POINT origin) { return LaySingleTextOnBand(pass, plan, origin); }};
  const std::string source = SourceOf(file, pass.SourceFolder), output = OutputOf(file, pass.TargetFolder, kPrefixText);
  if (std::optional<FileOutcome> done =
          StampJpegInPlace(pass.InPlace, source, output, pass.Save, pass.MakeFolders, pass.BaseCopy, in_place))
    return *done;
  const BandStampFor bands = [&pass](int W, int H) { return SingleTextBands(pass, W, H); };
  if (std::optional<FileOutcome> done = StampFileStreamed(StreamedTextFile(pass, file), bands))
    return *done;
  // The text copy holds only the blend's rectangle: the plan is made as the copy is, and drawn
  // with on every frame.
  return StampTextFile(
      pass, file,
      [&plan](TextOverlayPass& pass, int, int, gdi::POINT text_origin) {
        LaySingleText(pass, plan, gdi::POINT{0, 0}, text_origin);
      },
      [&plan](TextOverlayPass& pass, int W, int H) { return (plan = PlanSingleText(pass, W, H)).Blend; });
}

int StampSingleText(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  const bool angle_edit_enabled = window.IsAngleEditEnabled();
  window.SetProgress(0);
  const bool lend = LendsJobsToFiles(jobs, state);
  RunPasses(
      jobs, state, window,
      [&] {
        auto pass = BeginSingleTextPass(settings, angle_edit_enabled);
        if (pass) pass->LendJobs = lend;
        return pass;
      },
      StampSingleTextFile);
  return 1;  // a text pass has no early exit
}
