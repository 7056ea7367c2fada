// ReadImageHeader: the size and format of the picture a file decodes to, from its headers alone,
// read with a few small reads at the places the format names. Every number is hostile: each read
// is checked, every walk moves forward and ends at a fixed count.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <vector>

#include "platform/codec/bmp_dib.h"
#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"
#include "platform/codec/codec_table.h"
#include "platform/codec/file_open.h"
#include "platform/codec/gif_support.h"
#include "platform/codec/header_file.h"
#include "platform/codec/metadata_exif.h"

namespace codec {
namespace {

std::uint32_t Be16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Be32(const std::uint8_t* p) { return Be16(p) << 16 | Be16(p + 2); }
std::uint32_t Le16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }
std::uint32_t Le32(const std::uint8_t* p) { return Le16(p + 2) << 16 | Le16(p); }
std::uint32_t Le24(const std::uint8_t* p) { return std::uint32_t{p[2]} << 16 | Le16(p); }

std::uint64_t Area(const ImageHeader& h) { return std::uint64_t{h.Width} * h.Height; }

// Walks no more than this many markers, chunks or blocks.
constexpr int kMaxSteps = 1 << 16;

Status JpegHeader(const FileBytes& file, ImageHeader* out) {
  std::uint64_t at = 2;
  bool framed = false;
  std::uint8_t sampling[4][2] = {};
  int components = 0;
  bool progressive = false;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t marker[4];
    if (!file.Read(at, marker, 2) || marker[0] != 0xFF) return Status::GenericError;
    const std::uint8_t code = marker[1];
    if (code == 0xFF) {  // a fill byte before the marker
      ++at;
      continue;
    }
    if (code == 0xD8 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      at += 2;
      continue;
    }
    if (code == 0xD9 || !file.Read(at, marker, 4)) return Status::GenericError;
    const std::uint32_t length = Be16(marker + 2);
    if (length < 2) return Status::GenericError;
    const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
    if (frame && !framed) {
      std::uint8_t header[6 + 3 * 4];
      if (length < 8 || !file.Read(at + 4, header, 6)) return Status::GenericError;
      out->Height = Be16(header + 1);
      out->Width = Be16(header + 3);
      components = header[5];
      if (components < 1 || length < 8 + 3 * static_cast<std::uint32_t>(components)) return Status::GenericError;
      if (components <= 4 && file.Read(at + 10, header + 6, 3 * static_cast<std::size_t>(components))) {
        for (int c = 0; c < components; ++c) {
          sampling[c][0] = static_cast<std::uint8_t>(std::max(1, header[6 + 3 * c + 1] >> 4));
          sampling[c][1] = static_cast<std::uint8_t>(std::max(1, header[6 + 3 * c + 1] & 15));
        }
      }
      progressive = code == 0xC2 || code == 0xC6 || code == 0xCA || code == 0xCE;
      out->Format = components == 1 ? kPixelFormat8bppIndexed : kPixelFormat24bppRGB;
      framed = true;
    } else if (code == 0xE1 && !framed && length > 8) {
      // EXIF in APP1: its orientation says whether the picture is turned after decoding.
      const std::vector<std::uint8_t> segment = file.Prefix(at + 4, length - 2);
      if (segment.size() > 6 && std::equal(segment.begin(), segment.begin() + 6, "Exif\0\0"))
        out->Orientation = ExifOrientation(segment.data() + 6, segment.size() - 6);
    } else if (code == 0xDA) {
      if (!framed) return Status::GenericError;
      // A progressive file, or a sequential one whose first scan leaves components for later
      // scans, is decoded through a buffer of all its coefficients: 64 of 2 bytes per block.
      std::uint8_t count = 0;
      const bool multiscan = file.Read(at + 4, &count, 1) && count < components;
      if (components <= 4) {
        int max_h = 1, max_v = 1;
        for (int c = 0; c < components; ++c) {
          max_h = std::max<int>(max_h, sampling[c][0]);
          max_v = std::max<int>(max_v, sampling[c][1]);
        }
        for (int c = 0; c < components; ++c) {
          const std::uint64_t w = (std::uint64_t{out->Width} * sampling[c][0] + max_h * 8 - 1) / (max_h * 8);
          const std::uint64_t h = (std::uint64_t{out->Height} * sampling[c][1] + max_v * 8 - 1) / (max_v * 8);
          out->CoefficientBytes += (w + sampling[c][0]) * (h + sampling[c][1]) * 128;
        }
        if (progressive || multiscan) out->WorkBytes += out->CoefficientBytes;
      }
      out->CheckedWithoutPicture = true;
      out->CheckBytes = out->WorkBytes + std::uint64_t{out->Width} * 4;
      return Status::Ok;
    }
    at += 2 + length;
  }
  return Status::GenericError;
}

// The format the PNG decoder gives for a bit depth, colour type and transparency chunk.
PixelFormat PngFormat(int depth, int colour, bool transparency) {
  const bool wide = depth == 16;
  const PixelFormat indexed =
      depth == 1 ? kPixelFormat1bppIndexed : depth == 8 ? kPixelFormat8bppIndexed : kPixelFormat4bppIndexed;
  switch (colour) {
    case 3: return transparency ? kPixelFormat32bppARGB : indexed;
    case 0:
      if (transparency) return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      return wide ? kPixelFormat16bppGrayScale : indexed;
    case 2:
      if (transparency) return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
      return wide ? kPixelFormat48bppRGB : kPixelFormat24bppRGB;
    default: return wide ? kPixelFormat64bppARGB : kPixelFormat32bppARGB;
  }
}

Status PngHeader(const FileBytes& file, ImageHeader* out) {
  std::uint8_t ihdr[33];
  if (!file.Read(0, ihdr, sizeof ihdr) || Be32(ihdr + 8) != 13 || !std::equal(ihdr + 12, ihdr + 16, "IHDR"))
    return Status::GenericError;
  out->Width = Be32(ihdr + 16);
  out->Height = Be32(ihdr + 20);
  bool transparency = false;
  std::uint64_t at = 33;
  for (int step = 0; step < kMaxSteps; ++step) {
    std::uint8_t chunk[8];
    if (!file.Read(at, chunk, sizeof chunk) || std::equal(chunk + 4, chunk + 8, "IDAT")) break;
    if (std::equal(chunk + 4, chunk + 8, "tRNS")) transparency = true;
    at += 12 + std::uint64_t{Be32(chunk)};
  }
  out->Format = PngFormat(ihdr[24], ihdr[25], transparency);
  out->CheckedWithoutPicture = true;
  out->CheckBytes = RowBytes(out->Width, kPixelFormat64bppARGB);
  return Status::Ok;
}

Status GifHeader(const FileBytes& file, ImageHeader* out) {
  // Counting the frames walks every block, whose lengths lie all through the file: it is read
  // through a window of its bytes rather than a read for each block.
  constexpr std::size_t kWindowBytes = 1 << 16;
  std::vector<std::uint8_t> window;
  std::uint64_t window_at = 0;
  const GifBytes read = [&](std::uint64_t offset, std::uint8_t* into, std::size_t count) {
    if (offset < window_at || offset - window_at > window.size() || count > window.size() - (offset - window_at)) {
      window = file.Prefix(offset, std::max(count, kWindowBytes));
      window_at = offset;
      if (window.size() < count) return false;
    }
    std::copy_n(window.data() + (offset - window_at), count, into);
    return true;
  };
  GifLayout layout;
  if (!ReadGifLayout(read, &layout) || layout.frames.empty()) return Status::GenericError;
  std::uint64_t width = 0, height = 0;
  GifCanvasSize(layout, &width, &height);
  out->Width = static_cast<std::uint32_t>(width);
  out->Height = static_cast<std::uint32_t>(height);
  const GifFrameLayout& first = layout.frames.front();
  if (layout.frames.size() >= 2 && FitsAnimationBudget(width, height, layout.frames.size())) {
    out->Frames = static_cast<std::uint32_t>(layout.frames.size());
    out->Format = kPixelFormat32bppARGB;
    out->WorkBytes = Area(*out) * 4 * 2;  // the canvas the frames are composed on, and what disposal 3 saves
    return Status::Ok;
  }
  const bool covers = first.left == 0 && first.top == 0 && first.width == width && first.height == height;
  out->Format = covers && first.transparent < 0 ? kPixelFormat8bppIndexed : kPixelFormat32bppARGB;
  return Status::Ok;
}

Status BmpHeader(const FileBytes& file, ImageHeader* out) {
  // The file header, the information header, bit fields and colour table all lie in the first
  // bytes; the pixels are not read.
  const std::vector<std::uint8_t> head = file.Prefix(0, 14 + 14 + 124 + 16 + 4 * 256);
  const std::size_t file_header = head.size() >= 2 && head[0] == 'B' && head[1] == 'A' ? 14 : 0;
  if (head.size() < file_header + 18 || head[file_header] != 'B' || head[file_header + 1] != 'M')
    return Status::GenericError;
  DibInfo info;
  const Status parsed = ParseDibInfo(head.data(), head.size(), file_header + 14, Le32(&head[file_header + 10]), &info);
  if (parsed != Status::Ok) return parsed;
  out->Width = static_cast<std::uint32_t>(std::min<std::int64_t>(info.width, 0xFFFFFFFF));
  out->Height = static_cast<std::uint32_t>(std::min<std::int64_t>(info.height, 0xFFFFFFFF));
  const bool rle = info.compression == kBiRle4 || info.compression == kBiRle8;
  out->Format = rle ? kPixelFormat32bppARGB : DibPixelFormat(info);
  if (rle) out->WorkBytes = Area(*out) * 2;  // the index and the covered mark of every pixel
  return Status::Ok;
}

// An icon's picture is its largest entry's, as the decoder picks it.
Status IcoHeader(const FileBytes& file, ImageHeader* out) {
  std::uint8_t head[6];
  if (!file.Read(0, head, sizeof head)) return Status::GenericError;
  const std::size_t count = Le16(head + 4);
  std::vector<std::uint8_t> directory(16 * count);
  if (count == 0 || !file.Read(6, directory.data(), directory.size())) return Status::GenericError;
  const std::uint64_t directory_end = 6 + directory.size();
  std::uint64_t best = 0;
  std::uint64_t last_offset = 0;  // entries listing the same picture again are read once
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t bytes = Le32(&directory[16 * i + 8]), offset = Le32(&directory[16 * i + 12]);
    std::uint8_t entry[26];
    if (offset == last_offset || offset < directory_end || bytes < sizeof entry) continue;
    last_offset = offset;
    if (!file.Read(offset, entry, sizeof entry)) continue;
    ImageHeader candidate;
    if (std::equal(entry, entry + 8, "\x89PNG\r\n\x1A\n")) {
      candidate.Width = Be32(entry + 16);
      candidate.Height = Be32(entry + 20);
      candidate.Format = PngFormat(entry[24], entry[25], true);
    } else {
      const std::int32_t width = static_cast<std::int32_t>(Le32(entry + 4));
      const std::int32_t height = static_cast<std::int32_t>(Le32(entry + 8));
      if (width <= 0 || height <= 1) continue;
      candidate.Width = static_cast<std::uint32_t>(width);
      candidate.Height = static_cast<std::uint32_t>(height / 2);
      candidate.Format = kPixelFormat32bppARGB;
      candidate.WorkBytes = Area(candidate) * 4;  // the colour rows beside the result
    }
    if (Area(candidate) * GetPixelFormatSize(candidate.Format) > best) {
      best = Area(candidate) * GetPixelFormatSize(candidate.Format);
      *out = candidate;
    }
  }
  if (best == 0) return Status::GenericError;
  out->CheckedWithoutPicture = out->WorkBytes == 0;  // a PNG entry is checked without its picture
  return Status::Ok;
}

Status TiffHeader(const FileBytes& file, ImageHeader* out) {
  std::uint8_t head[8];
  if (!file.Read(0, head, sizeof head)) return Status::GenericError;
  const bool big = head[0] == 'M';
  const auto u16 = [big](const std::uint8_t* p) { return big ? Be16(p) : Le16(p); };
  const auto u32 = [big](const std::uint8_t* p) { return big ? Be32(p) : Le32(p); };
  const std::uint32_t ifd = u32(head + 4);
  std::uint8_t count_bytes[2];
  if (!file.Read(ifd, count_bytes, 2)) return Status::GenericError;
  std::vector<std::uint8_t> entries(12 * std::size_t{u16(count_bytes)});
  if (!file.Read(ifd + 2, entries.data(), entries.size())) return Status::GenericError;
  std::uint32_t bits = 1, samples = 1, photometric = 0, planar = 1, extra = 0;
  bool tiled = false;
  for (std::size_t at = 0; at < entries.size(); at += 12) {
    const std::uint8_t* e = &entries[at];
    const std::uint32_t tag = u16(e), type = u16(e + 2), values = u32(e + 4);
    // A single SHORT or LONG value lies in the entry itself; BitsPerSample of several samples
    // points at its values, which share one size in the files the decoder takes directly.
    std::uint32_t value = type == 3 ? u16(e + 8) : u32(e + 8);
    if (tag == 258 && values > 1) {
      std::uint8_t first[2];
      value = values <= 2 ? u16(e + 8) : file.Read(u32(e + 8), first, 2) ? u16(first) : 0;
    }
    switch (tag) {
      case 256: out->Width = value; break;
      case 257: out->Height = value; break;
      case 258: bits = value; break;
      case 262: photometric = value; break;
      case 274: out->Orientation = value >= 1 && value <= 8 ? static_cast<int>(value) : 1; break;
      case 277: samples = value; break;
      case 284: planar = value; break;
      case 322: tiled = true; break;
      case 338: extra = values; break;
      default: break;
    }
  }
  if (out->Width == 0 || out->Height == 0) return Status::GenericError;
  // Laid out as the decoder's direct path reads it, or else through libtiff's raster.
  const bool direct = !tiled && (samples == 1 || planar == 1) && (bits == 8 || bits == 16 || (bits < 8 && samples == 1)) &&
                      (photometric <= 3);
  if (direct && samples == 1) {
    out->Format = bits == 16 ? kPixelFormat16bppGrayScale : kPixelFormat8bppIndexed;
  } else if (direct && photometric == 2 && (samples == 3 || samples == 4)) {
    out->Format = samples == 3 ? (bits == 8 ? kPixelFormat24bppRGB : kPixelFormat48bppRGB)
                               : (bits == 8 ? kPixelFormat32bppARGB : kPixelFormat64bppARGB);
  } else {
    out->Format = extra > 0 ? kPixelFormat32bppPARGB : kPixelFormat24bppRGB;
    out->WorkBytes = Area(*out) * 4;
  }
  return Status::Ok;
}

Status WebpHeader(const FileBytes& file, ImageHeader* out) {
  std::uint8_t head[30];
  if (!file.Read(0, head, sizeof head)) return Status::GenericError;
  const std::uint8_t* chunk = head + 12;
  if (std::equal(chunk, chunk + 4, "VP8 ")) {
    if (head[23] != 0x9D || head[24] != 0x01 || head[25] != 0x2A) return Status::GenericError;
    out->Width = Le16(head + 26) & 0x3FFF;
    out->Height = Le16(head + 28) & 0x3FFF;
    out->Format = kPixelFormat24bppRGB;
  } else if (std::equal(chunk, chunk + 4, "VP8L")) {
    if (head[20] != 0x2F) return Status::GenericError;
    const std::uint32_t bits = Le32(head + 21);
    out->Width = (bits & 0x3FFF) + 1;
    out->Height = ((bits >> 14) & 0x3FFF) + 1;
    out->Format = (bits >> 28) & 1 ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
    out->WorkBytes = Area(*out) * 4;  // libwebp's own ARGB picture
  } else if (std::equal(chunk, chunk + 4, "VP8X")) {
    out->Width = Le24(head + 24) + 1;
    out->Height = Le24(head + 27) + 1;
    const bool animated = (head[20] & 0x02) != 0;
    out->Format = animated || (head[20] & 0x10) ? kPixelFormat32bppARGB : kPixelFormat24bppRGB;
    // The lossless data, or an animation's canvas and the frame before it.
    out->WorkBytes = Area(*out) * 4 * (animated ? 2 : 1);
    if (animated) {
      // The frames are the file's ANMF chunks, one chunk header read each.
      std::uint64_t frames = 0;
      std::uint64_t at = 12;
      for (int step = 0; step < kMaxSteps && frames <= kMaxFrames; ++step) {
        std::uint8_t chunk_head[8];
        if (!file.Read(at, chunk_head, sizeof chunk_head)) break;
        if (std::equal(chunk_head, chunk_head + 4, "ANMF")) ++frames;
        const std::uint32_t length = Le32(chunk_head + 4);
        at += 8 + std::uint64_t{length} + (length & 1);
      }
      if (frames >= 2 && FitsAnimationBudget(out->Width, out->Height, frames))
        out->Frames = static_cast<std::uint32_t>(frames);
    }
  } else {
    return Status::GenericError;
  }
  return Status::Ok;
}

}  // namespace

Status ReadImageHeader(const char* path, ImageHeader* out) {
  if (path == nullptr || out == nullptr) return Status::InvalidParameter;
  *out = ImageHeader{};
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return OpenStatus(errno);
  struct stat info {};
  Status status = Status::UnknownImageFormat;
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const FileBytes file(fd, static_cast<std::uint64_t>(info.st_size));
    // The decoders are chosen on the first bytes in the table's order; an icon's test wants its
    // whole directory, so the icon's magic alone stands for it here.
    const std::vector<std::uint8_t> prefix = file.Prefix(0, 64);
    const CodecTableEntry* chosen = nullptr;
    for (const CodecTableEntry& entry : CodecTable()) {
      if (entry.recognise(prefix.data(), prefix.size()) ||
          (entry.format_id == kImageFormatIcon && prefix.size() >= 6 && prefix[0] == 0 && prefix[1] == 0 &&
           (prefix[2] == 1 || prefix[2] == 2) && prefix[3] == 0)) {
        chosen = &entry;
        break;
      }
    }
    if (chosen != nullptr) {
      const Guid& format = chosen->format_id;
      status = format == kImageFormatJPEG  ? JpegHeader(file, out)
               : format == kImageFormatPNG  ? PngHeader(file, out)
               : format == kImageFormatGIF  ? GifHeader(file, out)
               : format == kImageFormatBMP  ? BmpHeader(file, out)
               : format == kImageFormatIcon ? IcoHeader(file, out)
               : format == kImageFormatTIFF ? TiffHeader(file, out)
               : format == kImageFormatWEBP ? WebpHeader(file, out)
               : format == kImageFormatHEIF || format == kImageFormatAVIF ? HeifFileHeader(file, out)
               : format == kImageFormatJXL  ? JxlFileHeader(file, out)
                                            : Status::UnknownImageFormat;
      // Every decoder but JPEG's reads the file whole before it decodes.
      if (status == Status::Ok && chosen->decode_file == nullptr) {
        out->WorkBytes += file.size();
        out->CheckBytes += file.size();
      }
    }
  }
  ::close(fd);
  if (status != Status::Ok) return status;
  out->BytesPerPixel = static_cast<std::uint32_t>((GetPixelFormatSize(out->Format) + 7) / 8);
  const std::uint64_t picture = Area(*out) * out->BytesPerPixel * out->Frames;
  if (!out->CheckedWithoutPicture) out->CheckBytes = std::max(out->CheckBytes, picture + out->WorkBytes);
  return Status::Ok;
}

}  // namespace codec
