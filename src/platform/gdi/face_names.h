// The Windows face names the drawing layer maps to installed faces, for choosers that offer them.
#pragma once

#include <string>
#include <vector>

namespace gdi {

// The Chinese face names among them (隶书, 宋体, 新宋体, 黑体, 楷体, ...), UTF-8, in the order
// of the mapping table, each once. A font created with one of these names draws with the face
// FontObject::MatchedFamily reports.
std::vector<std::string> MappedChineseFaceNames();

}  // namespace gdi
