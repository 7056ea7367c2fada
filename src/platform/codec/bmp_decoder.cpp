// DecodeBmp: Windows and OS/2 BMP files, and the first picture of an OS/2 bitmap array.
#include <cstring>

#include "platform/codec/bmp_dib.h"
#include "platform/codec/byte_reader.h"
#include "platform/codec/format_codecs.h"

namespace codec {
namespace {

constexpr std::size_t kFileHeaderSize = 14;

bool HasMagic(const std::uint8_t* data, std::size_t size, std::size_t at, const char* magic) {
  return at + 2 <= size && data[at] == static_cast<std::uint8_t>(magic[0]) &&
         data[at + 1] == static_cast<std::uint8_t>(magic[1]);
}

}  // namespace

bool IsBmp(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || size < kFileHeaderSize + 4) return false;
  for (const char* magic : {"BM", "BA", "CI", "CP", "IC", "PT"}) {
    if (HasMagic(data, size, 0, magic)) return true;
  }
  return false;
}

Status DecodeBmp(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr) return Status::InvalidParameter;
  // A bitmap array starts with its own 14-byte header, then the first picture's file header;
  // offsets inside stay relative to the start of the whole file.
  std::size_t file_header = 0;
  if (HasMagic(data, size, 0, "BA")) file_header = kFileHeaderSize;
  // Colour icons and pointers ("CI", "CP", "IC", "PT") hold two bitmaps each and are not read.
  if (!HasMagic(data, size, file_header, "BM")) return Status::GenericError;

  ByteReader in(data, size);
  std::uint32_t pixel_offset = 0;
  if (!in.U32(file_header + 10, &pixel_offset)) return Status::GenericError;
  const std::size_t info_offset = file_header + kFileHeaderSize;
  DibInfo info;
  Status status = ParseDibInfo(data, size, info_offset, pixel_offset, &info);
  if (status != Status::Ok) return status;
  // Writers that leave the offset at 0 put the pixels right after the colour table.
  const std::size_t start = pixel_offset == 0 ? info.table_end : pixel_offset;
  if (start >= size) return Status::GenericError;

  std::unique_ptr<Bitmap> bitmap;
  if (info.compression == kBiRle4 || info.compression == kBiRle8) {
    status = DecodeDibRle(info, data + start, size - start, &bitmap);
  } else {
    status = DecodeDibPixels(info, data + start, size - start, &bitmap);
  }
  if (status != Status::Ok) return status;

  // A v5 header may carry its colour profile; it is kept, never applied. One that lies outside
  // the file is ignored rather than failing a picture whose pixels are fine.
  if (info.header_size >= 124 && info.cs_type == kProfileEmbedded && info.profile_size > 0) {
    const std::size_t profile = info_offset + info.profile_offset;
    if (info.profile_offset <= size && in.Has(profile, info.profile_size)) {
      bitmap->Metadata().icc.assign(data + profile, data + profile + info.profile_size);
    }
  }
  *out = std::move(bitmap);
  return Status::Ok;
}

}  // namespace codec
