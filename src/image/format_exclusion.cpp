// The exclusion table of the filter builder: a format's bit is its row in this table.
#include "image/import_filter.h"

namespace {

constexpr codec::Guid kExclusionTable[] = {
    codec::kImageFormatGIF,  codec::kImageFormatBMP, codec::kImageFormatEMF,  codec::kImageFormatWMF,
    codec::kImageFormatJPEG, codec::kImageFormatPNG, codec::kImageFormatTIFF, codec::kImageFormatIcon,
};

}  // namespace

bool IsFormatExcluded(const codec::Guid& format, std::uint32_t exclusion_flags) {
  for (std::size_t row = 0; row < std::size(kExclusionTable); ++row) {
    if (kExclusionTable[row] == format) return (exclusion_flags & (1u << row)) != 0;
  }
  return (exclusion_flags & kExcludeOthers) != 0;
}
