// The window's settings as the entries of a preset file, in the command line's keys and value
// forms, so a preset saved by either is loaded by the other.
#pragma once

#include <string>
#include <vector>

#include "engine/preset_file.h"
#include "engine/stamp_settings.h"

// The entries of every setting a preset holds: the overlay (text or picture), the font (face,
// size in points or "N%", bold, italic, underline, strike-out), colour, placement, angle,
// transparency, margin, outline, shadow, opening the target, subfolders, format, quality,
// lossless, name pattern, existing outputs, metadata and the JPEG path. The folders are not in
// it: a preset describes the stamp, not one batch.
std::vector<PresetEntry> PresetEntriesOf(const StampSettings& settings);

// Applies the entries over *settings: each key given replaces that setting, a key not given
// leaves it as it is, keys for the command line alone (jobs, memory, quiet, create-target) are
// passed over. False, with *settings unchanged and the reason in *error, when a value cannot be
// used.
bool ApplyPresetEntries(const std::vector<PresetEntry>& entries, StampSettings* settings, std::string* error);
