// Class identifiers of Pictora's encoders and decoders: our own 16 bytes per codec, one for each
// encoder and one for each decoder. Internal to the codec layer; callers outside take them from
// the codec lists (GetImageEncoders / GetImageDecoders).
#pragma once

#include "platform/codec/guid.h"

namespace codec {

// 5069xxyy-c0de-4c1a-9e2a-5069 63746f72 ("Pictor"); xx 0xD0 for decoders, 0xE0 for encoders,
// yy the format's place in the decoder list.
constexpr Guid PictoraCodecId(std::uint32_t kind, std::uint32_t index) {
  return Guid{0x50690000u | (kind << 8) | index, 0xc0de, 0x4c1a, {0x9e, 0x2a, 0x50, 0x69, 0x63, 0x74, 0x6f, 0x72}};
}

inline constexpr Guid kClsidBmpDecoder = PictoraCodecId(0xD0, 1);
inline constexpr Guid kClsidJpegDecoder = PictoraCodecId(0xD0, 2);
inline constexpr Guid kClsidGifDecoder = PictoraCodecId(0xD0, 3);
inline constexpr Guid kClsidTiffDecoder = PictoraCodecId(0xD0, 4);
inline constexpr Guid kClsidPngDecoder = PictoraCodecId(0xD0, 5);
inline constexpr Guid kClsidIcoDecoder = PictoraCodecId(0xD0, 6);
inline constexpr Guid kClsidWebpDecoder = PictoraCodecId(0xD0, 7);
inline constexpr Guid kClsidHeifDecoder = PictoraCodecId(0xD0, 8);
inline constexpr Guid kClsidAvifDecoder = PictoraCodecId(0xD0, 9);
inline constexpr Guid kClsidJxlDecoder = PictoraCodecId(0xD0, 10);

inline constexpr Guid kClsidBmpEncoder = PictoraCodecId(0xE0, 1);
inline constexpr Guid kClsidJpegEncoder = PictoraCodecId(0xE0, 2);
inline constexpr Guid kClsidGifEncoder = PictoraCodecId(0xE0, 3);
inline constexpr Guid kClsidTiffEncoder = PictoraCodecId(0xE0, 4);
inline constexpr Guid kClsidPngEncoder = PictoraCodecId(0xE0, 5);
inline constexpr Guid kClsidWebpEncoder = PictoraCodecId(0xE0, 7);
inline constexpr Guid kClsidHeifEncoder = PictoraCodecId(0xE0, 8);
inline constexpr Guid kClsidAvifEncoder = PictoraCodecId(0xE0, 9);
inline constexpr Guid kClsidJxlEncoder = PictoraCodecId(0xE0, 10);

}  // namespace codec
