// DecodeIco: the largest picture of an icon or cursor file, a PNG stream or a DIB with its AND
// mask, as 32-bit ARGB (PNG entries come out as the PNG decoder gives them). The work is bounded
// by the file's bytes, however many entries the directory lists: entries that lie past the end
// or over the directory are refused unread, at most kMaxTries entries are decoded, and never two
// that share a byte, so no byte of the file is decoded twice.
#include <algorithm>
#include <vector>

#include "platform/codec/bmp_dib.h"
#include "platform/codec/byte_reader.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/pixel_convert.h"

namespace codec {
namespace {

constexpr std::size_t kDirectoryHeader = 6;
constexpr std::size_t kDirectoryEntry = 16;
// The largest entries that are decoded before the file is given up: enough to fall back past a
// damaged large picture to the next sizes.
constexpr int kMaxTries = 4;

struct Candidate {
  std::size_t offset = 0;
  std::size_t size = 0;
  std::uint64_t area = 0;
  std::uint32_t depth = 0;
  std::size_t order = 0;  // place in the directory, the last tie-breaker
};

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Size and depth as the entry's own header gives them; the directory's bytes are often wrong.
bool Measure(const std::uint8_t* data, std::size_t size, Candidate* candidate) {
  if (IsPng(data, size)) {
    if (size < 26) return false;
    const std::uint32_t channels[] = {1, 0, 3, 1, 2, 0, 4};
    const std::uint8_t colour = data[25];
    candidate->area = std::uint64_t{BigEndian32(data + 16)} * BigEndian32(data + 20);
    candidate->depth = data[24] * (colour < 7 ? channels[colour] : 1);
    return true;
  }
  ByteReader in(data, size);
  std::int32_t width = 0, height = 0;
  std::uint16_t bits = 0;
  std::uint32_t header = 0;
  if (!in.U32(0, &header) || header < 40 || !in.I32(4, &width) || !in.I32(8, &height) || !in.U16(14, &bits)) {
    return false;
  }
  if (width <= 0 || height <= 0) return false;
  candidate->area = std::uint64_t(width) * std::uint64_t(height / 2);
  candidate->depth = bits;
  return true;
}

Status DecodeDibEntry(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  DibInfo info;
  Status status = ParseDibInfo(data, size, 0, size, &info);
  if (status != Status::Ok) return status;
  if (info.compression != kBiRgb && info.compression != kBiBitfields) return Status::GenericError;
  // The header's height covers the colour rows and the AND mask below them.
  info.height /= 2;
  if (info.height == 0) return Status::GenericError;
  std::unique_ptr<Bitmap> colour;
  status = DecodeDibPixels(info, data + info.table_end, size - info.table_end, &colour);
  if (status != Status::Ok) return status;

  const int width = colour->Width(), height = colour->Height();
  std::unique_ptr<Bitmap> result;
  status = Bitmap::Create(width, height, kPixelFormat32bppARGB, &result);
  if (status != Status::Ok) return status;

  // A 32-bit entry whose fourth bytes are not all zero carries its own alpha; otherwise the AND
  // mask says which pixels are transparent.
  bool own_alpha = false;
  if (info.bit_count == 32 && colour->Format() != kPixelFormat24bppRGB) {
    for (int y = 0; y < height && !own_alpha; ++y) {
      const std::uint8_t* row = colour->Row(y);
      for (int x = 0; x < width; ++x) {
        if (row[4 * x + 3] != 0) {
          own_alpha = true;
          break;
        }
      }
    }
  }
  const std::uint64_t colour_stride = (static_cast<std::uint64_t>(width) * info.bit_count + 31) / 32 * 4;
  const std::uint64_t mask_stride = (static_cast<std::uint64_t>(width) + 31) / 32 * 4;
  const std::uint64_t mask_offset = info.table_end + colour_stride * static_cast<std::uint64_t>(height);
  // Some writers leave the mask out of 32-bit entries; without one every pixel is opaque.
  const bool has_mask = mask_offset + mask_stride * static_cast<std::uint64_t>(height) <= size;

  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width));
  for (int y = 0; y < height; ++y) {
    ReadRowArgb(*colour, y, 0, width, argb.data());
    const std::uint8_t* colour_row = colour->Row(y);
    const int file_row = info.top_down ? y : height - 1 - y;
    const std::uint8_t* mask_row = has_mask ? data + mask_offset + static_cast<std::uint64_t>(file_row) * mask_stride
                                            : nullptr;
    for (int x = 0; x < width; ++x) {
      if (own_alpha) {
        if (colour->Format() == kPixelFormat32bppRGB) {
          argb[x] = (argb[x] & 0x00FFFFFFu) | (std::uint32_t{colour_row[4 * x + 3]} << 24);
        }
      } else if (mask_row != nullptr && ((mask_row[x / 8] >> (7 - x % 8)) & 1)) {
        argb[x] = 0;
      } else {
        argb[x] |= 0xFF000000u;
      }
    }
    WriteRowArgb(argb.data(), width, kPixelFormat32bppARGB, result->Row(y));
  }
  *out = std::move(result);
  return Status::Ok;
}

}  // namespace

bool IsIco(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kDirectoryHeader + kDirectoryEntry) return false;
  if (data[0] != 0 || data[1] != 0 || (data[2] != 1 && data[2] != 2) || data[3] != 0) return false;
  const std::size_t count = data[4] | (data[5] << 8);
  return count > 0 && kDirectoryHeader + count * kDirectoryEntry <= size;
}

namespace {

// DecodeIco, or with `probe` ProbeIco (PNG entries checked without their picture, *out left
// empty).
Status Run(const std::uint8_t* data, std::size_t size, bool probe, std::unique_ptr<Bitmap>* out) {
  if (!IsIco(data, size)) return Status::GenericError;
  ByteReader in(data, size);
  const std::size_t count = data[4] | (data[5] << 8);
  const std::size_t directory_end = kDirectoryHeader + count * kDirectoryEntry;
  std::vector<Candidate> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t entry = kDirectoryHeader + i * kDirectoryEntry;
    std::uint32_t bytes = 0, offset = 0;
    in.U32(entry + 8, &bytes);
    in.U32(entry + 12, &offset);
    if (!in.Has(offset, bytes) || bytes == 0 || offset < directory_end) continue;
    Candidate candidate;
    candidate.offset = offset;
    candidate.size = bytes;
    candidate.order = i;
    if (Measure(data + offset, bytes, &candidate)) candidates.push_back(candidate);
  }
  if (candidates.empty()) return Status::GenericError;
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.area != b.area ? a.area > b.area : a.depth > b.depth;
  });
  // The best entry that decodes wins; a damaged large entry does not lose the whole icon.
  Status status = Status::GenericError;
  std::vector<const Candidate*> tried;
  for (const Candidate& candidate : candidates) {
    if (tried.size() == static_cast<std::size_t>(kMaxTries)) break;
    const bool shares_bytes = std::any_of(tried.begin(), tried.end(), [&](const Candidate* other) {
      return candidate.offset < other->offset + other->size && other->offset < candidate.offset + candidate.size;
    });
    if (shares_bytes) continue;
    tried.push_back(&candidate);
    const std::uint8_t* entry = data + candidate.offset;
    if (IsPng(entry, candidate.size)) {
      status = probe ? ProbePng(entry, candidate.size) : DecodePng(entry, candidate.size, out);
    } else {
      status = DecodeDibEntry(entry, candidate.size, out);
      if (probe) out->reset();
    }
    if (status == Status::Ok) return status;
  }
  return status;
}

}  // namespace

Status DecodeIco(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  return Run(data, size, false, out);
}

Status ProbeIco(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr) return Status::InvalidParameter;
  std::unique_ptr<Bitmap> dib;  // a DIB entry is decoded and dropped
  return Run(data, size, true, &dib);
}

}  // namespace codec
