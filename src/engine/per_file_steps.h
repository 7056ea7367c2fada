// The steps every renderer's pass shares: the blend weight, the source and output paths, the
// save with its counters, and the progress bar.
#pragma once

#include <cstdint>
#include <string>

#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "image/hresult.h"
#include "image/raster_image.h"
#include "platform/gdi/types.h"

// Output name prefixes, joined to the target folder as they stand.
inline constexpr const char* kPrefixText = "/Text_";
inline constexpr const char* kPrefixImage = "/Image_";

// The constant blend weight of a pass: trunc((100 - transparency) x 2.55) in double, so 0 gives
// 254, 60 gives 102 and 100 gives 0. Values outside 0..100 are held to the byte's range.
std::uint8_t AlphaFromTransparency(int transparency);

// The blend every renderer uses: source over, no flags, the constant weight `alpha`; per-pixel
// alpha of the source only when `source_has_alpha` (the overlay picture's own transparency).
gdi::BLENDFUNCTION ConstantBlend(std::uint8_t alpha, bool source_has_alpha = false);

// folder + "/" + name, as plain text (a folder ending in "/" gives "//", which the file system
// reads as one separator).
std::string SourcePathOf(const std::string& source_folder, const std::string& name);
// target_folder + prefix + name (prefix kPrefixText or kPrefixImage), as plain text.
std::string OutputPathOf(const std::string& target_folder, const char* prefix, const std::string& name);

// How the settings have every copy written: Quality and Lossless for the encoder, the encoder
// of Format's extension (none for kSame: the output name's), the Metadata choice, and no
// replacing of existing files unless Existing is kOverwrite.
SaveOptions SaveOptionsOf(const StampSettings& settings);

// A counter as the labels show it: "%d".
std::string FormatCount(int value);

// Counts one save result: negative → FailedCount + 1 and label 1055, otherwise StampedCount + 1
// and label 1054, the new value as "%d".
void CountSaveResult(HRESULT saved, RunState& state, StampWindow& window);
// Saves `image` to `output_path` with the encoder its extension chooses and counts the result
// as CountSaveResult does. Returns the save's status.
HRESULT SaveAndCount(const CRasterImage& image, const std::string& output_path, RunState& state,
                     StampWindow& window);

// Moves the progress bar after one more file: `accumulator` (0 when the pass begins) grows by
// 100 and the bar goes to accumulator / FoundCount, truncated. A FoundCount of 0 or less leaves
// the bar alone (no list walker calls it then).
void AdvanceProgress(int& accumulator, const RunState& state, StampWindow& window);
