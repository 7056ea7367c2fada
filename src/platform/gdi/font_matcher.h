// Matching a face name to installed faces through a private fontconfig configuration: the
// system's configuration plus Pictora's own aliases for the common Windows face names.
// Internal to the drawing layer.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/font_face_set.h"

namespace gdi {

// The faces for `family` (UTF-8; empty for the default face) at `weight` (LOGFONT units,
// 0 for normal) and `italic`: the best match first, then fallbacks from fontconfig's sorted list
// for the family and for Chinese sans-serif text, without repeats, outline faces only. Empty
// only when no outline face is installed at all. Thread-safe.
std::vector<FaceEntry> MatchFaces(const std::string& family, int weight, bool italic);

// The alias rules, as fontconfig configuration text; exposed for tests.
const std::string& AliasRules();

}  // namespace gdi
