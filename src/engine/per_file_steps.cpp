/*
 * Turns the settings into the values a pass works with, and each save into counters and label
 * text. SaveAndCount hands the save's status to CountSaveResult, which changes the counter in
 * RunState and its label together. Nothing is kept here between calls, so the progress sum belongs
 * to the caller.
 */
#include "engine/per_file_steps.h"

#include <cstdio>

#include "engine/truncate.h"
#include "platform/codec/guid.h"

std::uint8_t AlphaFromTransparency(int transparency) {
  // The product is formed in double and truncated: 100 x 2.55 lies just below 255, which is why
  // an opaque overlay blends with 254.
  const std::int32_t alpha = TruncToInt((100.0 - static_cast<double>(transparency)) * 2.55);
  // Both limits are applied before the cast, which would wrap instead: a transparency of 200 gives
  // -254, and as a byte that would be 2.
  if (alpha < 0) return 0;
  if (alpha > 255) return 255;
  return static_cast<std::uint8_t>(alpha);
}

gdi::BLENDFUNCTION ConstantBlend(std::uint8_t alpha, bool source_has_alpha) {
  gdi::BLENDFUNCTION blend;
  blend.BlendOp = gdi::AC_SRC_OVER;
  blend.BlendFlags = 0;
  blend.SourceConstantAlpha = alpha;
  blend.AlphaFormat = source_has_alpha ? gdi::AC_SRC_ALPHA : 0;
  return blend;
}

std::string SourcePathOf(const std::string& source_folder, const std::string& name) {
  return source_folder + "/" + name;
}

std::string OutputPathOf(const std::string& target_folder, const char* prefix, const std::string& name) {
  // The prefix brings its own separator: "/out", "/Text_" and "a.jpg" give "/out/Text_a.jpg".
  return target_folder + prefix + name;
}

SaveOptions SaveOptionsOf(const StampSettings& settings) {
  SaveOptions options;
  options.Encoder.quality = settings.Quality;
  options.Encoder.lossless = settings.Lossless;
  if (settings.Format != OutputFormat::kSame) options.EncoderExtension = std::string(".") + OutputFormatExtension(settings.Format);
  options.Metadata = settings.Metadata;
  options.Replace = settings.Existing == ExistingOutputs::kOverwrite;
  return options;
}

std::string FormatCount(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%d", value);
  return text;
}

void CountSaveResult(HRESULT saved, RunState& state, StampWindow& window) {
  if (FAILED(saved)) {
    ++state.FailedCount;
    window.SetItemText(kIdFailedLabel, FormatCount(state.FailedCount));
  } else {
    ++state.StampedCount;
    window.SetItemText(kIdStampedLabel, FormatCount(state.StampedCount));
  }
}

HRESULT SaveAndCount(const CRasterImage& image, const std::string& output_path, RunState& state,
                     StampWindow& window) {
  const HRESULT saved = image.Save(output_path.c_str(), codec::kGuidNull);
  CountSaveResult(saved, state, window);
  return saved;
}

void AdvanceProgress(int& accumulator, const RunState& state, StampWindow& window) {
  // The undivided sum is carried on, so truncation losses never add up: three files give 33, 66
  // and exactly 100.
  accumulator += 100;
  if (state.FoundCount <= 0) return;
  window.SetProgress(accumulator / state.FoundCount);
}
