// The four renderers and the choice among them. Each renderer stamps every listed file of
// `state` with the overlay `settings` describe, saves the copies into the target folder, and
// keeps the window's counters and progress bar up to date; `jobs` files are stamped at once
// (1: one after the other on the calling thread), within its memory budget when it has one.
// Output files do not depend on `jobs`.
#pragma once

#include "engine/run_jobs.h"
#include "engine/run_state.h"
#include "engine/stamp_settings.h"
#include "engine/stamp_window.h"
#include "platform/shell/ui_text.h"

// The message an image renderer shows when the overlay picture does not open.
inline constexpr shell::UiText kOverlayUnreadableText{
    "无法打开水印图片，无效的图像文件或不支持的格式。",
    "Cannot open the watermark picture: not a valid image file, or a format that is not supported."};
inline constexpr shell::UiText kInputWarningCaption{"Stampora - 警告", "Stampora - Warning"};

// Text once per image, at the placement; returns 1.
int StampSingleText(const StampSettings& settings, RunState& state, StampWindow& window,
                    const RunJobs& jobs = 1);
// Text repeated as a grid of turned copies over each image; returns 1.
int StampTiledText(const StampSettings& settings, RunState& state, StampWindow& window,
                   const RunJobs& jobs = 1);
// The overlay picture once per image, at the placement; returns 1, or 0 (after the message, with
// the focus on 1020, nothing read or written) when the overlay picture does not decode.
int StampSingleImage(const StampSettings& settings, RunState& state, StampWindow& window,
                     const RunJobs& jobs = 1);
// The overlay picture as a grid of turned copies over each image; returns 1, or 0 as above.
int StampTiledImage(const StampSettings& settings, RunState& state, StampWindow& window,
                    const RunJobs& jobs = 1);

// Calls the renderer for OverlayKind (0 text, else picture) and PlacementMode (2 tiled, else
// single) and returns its result.
int RunRenderer(const StampSettings& settings, RunState& state, StampWindow& window,
                const RunJobs& jobs = 1);
