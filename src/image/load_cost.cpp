#include "image/load_cost.h"

#include <sys/stat.h>

#include "platform/codec/codec.h"

LoadCost EstimateLoadCost(const char* path) {
  codec::ImageHeader header;
  if (codec::ReadImageHeader(path, &header) != codec::Status::Ok) return {};
  const std::uint64_t area = std::uint64_t{header.Width} * header.Height;
  const std::uint64_t decoded = area * header.BytesPerPixel;
  // The section keeps a format it can hold and takes over the decoded rows; any other format,
  // and everything with alpha, becomes a 32-bit section beside the decoded picture (as
  // CopyFromDecoded makes it).
  const codec::PixelFormat format = header.Format;
  const bool kept = (format & codec::kPixelFormatGDI) != 0 && (format & codec::kPixelFormatAlpha) == 0;
  const std::uint64_t section_bits = kept ? static_cast<std::uint64_t>(codec::GetPixelFormatSize(format)) : 32;
  LoadCost cost;
  cost.Frame = (std::uint64_t{header.Width} * section_bits + 31) / 32 * 4 * header.Height;
  if (header.Frames > 1) {
    // An animation's frames are decoded as 32-bit ARGB rows, which their sections take over;
    // turning them upright takes one more frame at a time.
    cost.Picture = cost.Frame * header.Frames;
    cost.Load = decoded * header.Frames + header.WorkBytes + (header.Orientation != 1 ? decoded : 0);
  } else {
    cost.Picture = cost.Frame;
    cost.Load = decoded + header.WorkBytes + (kept ? 0 : cost.Picture) + (header.Orientation != 1 ? decoded : 0);
  }
  cost.Check = header.CheckedWithoutPicture ? header.CheckBytes : cost.Load;
  struct stat info {};
  if (header.CoefficientBytes > 0 && ::stat(path, &info) == 0) {
    const std::uint64_t blocks = header.CoefficientBytes * (header.Orientation != 1 ? 2 : 1);
    const auto file_bytes = static_cast<std::uint64_t>(info.st_size);
    cost.InPlace = blocks + decoded / 2 * 3 + header.CoefficientBytes / 2 + 2 * file_bytes;
  }
  return cost;
}
