/*
 * Holds one constant row per picture format and two ways to reach the rows: the whole table as a
 * span, or one row by its encoder's class id. Each row ties class ids and list texts to signature
 * bytes and to the functions that recognise, decode, encode and check the format. decode_file.cpp
 * walks the span and takes the first row whose recogniser accepts the bytes, so row order decides
 * when two would accept. The data is constant and shared by all callers.
 */
#include "platform/codec/codec_table.h"

#include "platform/codec/codec_ids.h"
#include "platform/codec/format_codecs.h"

namespace codec {
namespace {

constexpr std::uint8_t kBmpSig[] = {'B', 'M'};
constexpr std::uint8_t kBmpMask[] = {0xFF, 0xFF};
constexpr std::uint8_t kJpegSig[] = {0xFF, 0xD8, 0xFF};
constexpr std::uint8_t kJpegMask[] = {0xFF, 0xFF, 0xFF};
// Two 6-byte patterns end to end, matching the 2 and 6 in the GIF row: the second starts at byte
// 6.
constexpr std::uint8_t kGifSig[] = {'G', 'I', 'F', '8', '9', 'a', 'G', 'I', 'F', '8', '7', 'a'};
constexpr std::uint8_t kGifMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kTiffSig[] = {'I', 'I', '*', 0, 'M', 'M', 0, '*'};
constexpr std::uint8_t kTiffMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kPngSig[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint8_t kPngMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr std::uint8_t kIcoSig[] = {0, 0, 1, 0};
constexpr std::uint8_t kIcoMask[] = {0xFF, 0xFF, 0xFF, 0xFF};
// Bytes 4-7 hold the RIFF chunk size, which differs from file to file, so the mask leaves them out
// with zeros.
constexpr std::uint8_t kWebpSig[] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
constexpr std::uint8_t kWebpMask[] = {0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF};
// ISO base media files: the "ftyp" box with the major brand (other brands may say HEIF too).
constexpr std::uint8_t kHeifSig[] = {0, 0, 0, 0, 'f', 't', 'y', 'p', 'h', 'e', 'i', 'c',
                                     0, 0, 0, 0, 'f', 't', 'y', 'p', 'm', 'i', 'f', '1'};
constexpr std::uint8_t kAvifSig[] = {0, 0, 0, 0, 'f', 't', 'y', 'p', 'a', 'v', 'i', 'f'};
// Shared by two rows: HEIF uses all 24 bytes (2 patterns of 12), AVIF only the first 12. The zeros
// skip the box length before "ftyp".
constexpr std::uint8_t kIsoMask[] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                     0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
// The bare codestream, and the container's signature box.
constexpr std::uint8_t kJxlSig[] = {0xFF, 0x0A, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 0, 0, 0x0C, 'J', 'X', 'L', ' ', 0x0D, 0x0A, 0x87, 0x0A};
// A row has one size for all its patterns, so the 2-byte codestream mark is padded to the
// container's 12 bytes and its mask ignores the other ten.
constexpr std::uint8_t kJxlMask[] = {0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The signature count and size are written by hand and must multiply to the length of both arrays,
// which decay to pointers here. Rows that stop after the encoder leave the probe and file decoder
// null. HEIF and AVIF share DecodeHeif and differ in recogniser and encoder. A row with a file
// decoder is chosen from a 64-byte prefix, so the recognisers above it must be able to decide on
// that much.
const CodecTableEntry kTable[] = {
    {kClsidBmpDecoder, kClsidBmpEncoder, kImageFormatBMP, u"Pictora BMP Codec", u"BMP", u"*.BMP;*.DIB;*.RLE",
     u"image/bmp", 1, 2, kBmpSig, kBmpMask, IsBmp, DecodeBmp, EncodeBmp},
    {kClsidJpegDecoder, kClsidJpegEncoder, kImageFormatJPEG, u"Pictora JPEG Codec", u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", 1, 3, kJpegSig, kJpegMask, IsJpeg, DecodeJpeg, EncodeJpeg, ProbeJpeg, DecodeJpegFile},
    {kClsidGifDecoder, kClsidGifEncoder, kImageFormatGIF, u"Pictora GIF Codec", u"GIF", u"*.GIF", u"image/gif", 2,
     6, kGifSig, kGifMask, IsGif, DecodeGif, EncodeGif},
    {kClsidTiffDecoder, kClsidTiffEncoder, kImageFormatTIFF, u"Pictora TIFF Codec", u"TIFF", u"*.TIF;*.TIFF",
     u"image/tiff", 2, 4, kTiffSig, kTiffMask, IsTiff, DecodeTiff, EncodeTiff},
    {kClsidPngDecoder, kClsidPngEncoder, kImageFormatPNG, u"Pictora PNG Codec", u"PNG", u"*.PNG", u"image/png", 1,
     8, kPngSig, kPngMask, IsPng, DecodePng, EncodePng, ProbePng},
    {kClsidIcoDecoder, kGuidNull, kImageFormatIcon, u"Pictora ICO Codec", u"ICO", u"*.ICO", u"image/x-icon", 1, 4,
     kIcoSig, kIcoMask, IsIco, DecodeIco, nullptr, ProbeIco},
    {kClsidWebpDecoder, kClsidWebpEncoder, kImageFormatWEBP, u"Pictora WEBP Codec", u"WEBP", u"*.WEBP",
     u"image/webp", 1, 12, kWebpSig, kWebpMask, IsWebp, DecodeWebp, EncodeWebp},
    {kClsidHeifDecoder, kClsidHeifEncoder, kImageFormatHEIF, u"Pictora HEIF Codec", u"HEIF", u"*.HEIC;*.HEIF",
     u"image/heif", 2, 12, kHeifSig, kIsoMask, IsHeif, DecodeHeif, EncodeHeic},
    {kClsidAvifDecoder, kClsidAvifEncoder, kImageFormatAVIF, u"Pictora AVIF Codec", u"AVIF", u"*.AVIF",
     u"image/avif", 1, 12, kAvifSig, kIsoMask, IsAvif, DecodeHeif, EncodeAvif},
    {kClsidJxlDecoder, kClsidJxlEncoder, kImageFormatJXL, u"Pictora JXL Codec", u"JXL", u"*.JXL", u"image/jxl", 2,
     12, kJxlSig, kJxlMask, IsJxl, DecodeJxl, EncodeJxl},
};

}  // namespace

std::span<const CodecTableEntry> CodecTable() { return kTable; }

// The null id is turned away first because the ICO row stores it as its encoder id. The result
// points into the static table, so the caller must not free it.
const CodecTableEntry* FindEncoderEntry(const Guid& clsid) {
  if (clsid == kGuidNull) return nullptr;
  for (const CodecTableEntry& entry : kTable) {
    if (entry.encode != nullptr && entry.encoder_clsid == clsid) return &entry;
  }
  // A decoder's id ends here too: BMP's decoder id begins 0x5069D001, its encoder id 0x5069E001.
  return nullptr;
}

}  // namespace codec
