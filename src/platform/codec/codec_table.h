// The table of Pictora's codecs behind the codec lists, the decoder choice and the encoder lookup.
// One row per format, in the fixed list order BMP, JPEG, GIF, TIFF, PNG, ICO, WEBP, then HEIF,
// AVIF and JXL, which is also the order in which the decoders are asked whether they recognise a
// file's first bytes.
// Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string_view>

#include "platform/codec/codec.h"

namespace codec {

struct CodecTableEntry {
  Guid decoder_clsid;
  Guid encoder_clsid;  // kGuidNull when the format has no encoder
  Guid format_id;
  std::u16string_view codec_name;   // "Pictora BMP Codec"
  std::u16string_view description;  // "BMP"
  std::u16string_view extensions;   // "*.BMP;*.DIB;*.RLE"
  std::u16string_view mime_type;    // "image/bmp"
  std::uint32_t sig_count;
  std::uint32_t sig_size;
  const std::uint8_t* sig_pattern;  // sig_count * sig_size bytes
  const std::uint8_t* sig_mask;
  bool (*recognise)(const std::uint8_t* data, std::size_t size);
  Status (*decode)(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
  Status (*encode)(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);  // null: none
  // Whether `decode` would succeed, answered more cheaply than by decoding; null where the
  // format has no cheaper way, and CheckBitmapFromMemory decodes in full.
  Status (*probe)(const std::uint8_t* data, std::size_t size) = nullptr;
  // `decode` (or, with `probe` set, the cheaper check, leaving *out empty) reading at most
  // `limit` bytes of an open file as it goes; null where the decoder needs the whole file in
  // memory.
  Status (*decode_file)(int fd, std::uint64_t limit, bool probe, std::unique_ptr<Bitmap>* out) = nullptr;
};

// Every row, in list order.
std::span<const CodecTableEntry> CodecTable();

// The row whose encoder has class id `clsid`, or null.
const CodecTableEntry* FindEncoderEntry(const Guid& clsid);

}  // namespace codec
