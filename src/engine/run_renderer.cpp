/*
 * Chooses one of four passes, tiled when PlacementMode is 2 and text when OverlayKind is 0, and
 * returns that pass's result unchanged.
 */
#include "engine/stamp_pass.h"

int RunRenderer(const StampSettings& settings, RunState& state, StampWindow& window, const RunJobs& jobs) {
  const bool tiled = settings.PlacementMode == 2;
  if (settings.OverlayKind == 0)
    return tiled ? StampTiledText(settings, state, window, jobs) : StampSingleText(settings, state, window, jobs);
  return tiled ? StampTiledImage(settings, state, window, jobs) : StampSingleImage(settings, state, window, jobs);
}
