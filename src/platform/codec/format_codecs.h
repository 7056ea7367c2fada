// The per-format decoders and encoders behind codec.h. Each lives in a file of its own
// (bmp_decoder.cpp, jpeg_encoder.cpp, ...). Internal to the codec layer.
//
// Decoders receive the whole file in memory (JPEG also an open file, read as it goes), already
// recognised by its magic bytes, and must treat every byte as hostile: bounds-check every read,
// check FitsDecodeBudget() before taking pixel memory, never loop without progress.
//
// The work a file costs is bounded by what the file holds. From the header, before any pixel
// memory is taken, a picture past the decode budget is refused (ValueOverflow: a side past 65535,
// more than 1 GiB decoded), and so is one that claims more pixels than its bytes can code
// (GenericError), where the format's coding bounds that:
//   PNG   deflate expands at most 1032:1: the pixel bytes at the file's own bit depth may be at
//         most 1032 x (the IDAT bytes + 64);
//   JPEG  a Huffman-coded scan spends at least one bit on each block it codes: the blocks of the
//         component with the fewest may be at most 8 x the file's bytes;
//   GIF   an LZW code of at least 2 bits stands for at most 4096 pixels: a still picture's
//         pixels may be at most 16384 x the file's bytes, each frame of an animation's 16384 x
//         the bytes of its own data;
//   TIFF  the stored bytes may be at most 1 (none), 64 (PackBits), 3640 (LZW) or 1032 (Deflate)
//         x the file's bytes;
//   BMP   the rows of an uncompressed picture must be in the file.
// Where the coding has no such bound (arithmetic-coded JPEG, WebP, RLE bitmaps, the other TIFF
// compressions, a GIF screen larger than its frame) the decode budget caps the picture (and the
// frames of an animation together, counted before any is decoded: FitsAnimationBudget), and
// the run's memory budget (the engine reserves each picture's size from ReadImageHeader) caps
// what several pictures take at once. Beyond the picture: a progressive JPEG has at most 500 scans
// and libjpeg at most 1 GiB of working memory; libpng takes at most 64 MiB for a chunk; an icon
// decodes at most 4 of its entries, never two that share a byte, and refuses entries past the
// end or over its directory unread. The checks without a picture (ProbeJpeg, ProbePng,
// ProbeIco) hold one row at a time (a progressive JPEG also its coefficients).
//
// Decoders report the format the file really holds
// (palette files stay indexed with their palette unless they have transparent entries, which
// decode as 32-bit ARGB; 16-bit-per-channel files decode as 48-bit RGB / 64-bit ARGB / 16-bit
// grey) and fill Bitmap::Metadata() with the EXIF, XMP and ICC bytes they find.
//
// Encoders accept a bitmap of any format (they read it through BitmapLockBits in the format they
// need, or its palette for indexed output) and write the whole file to `file`; they write the
// bitmap's metadata where the format can hold it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "platform/codec/bitmap.h"
#include "platform/codec/codec.h"

namespace codec {

bool IsBmp(const std::uint8_t* data, std::size_t size);   // "BM" (also OS/2 "BA"/"CI"/"CP"/"IC"/"PT")
bool IsIco(const std::uint8_t* data, std::size_t size);   // 00 00 01 00 and a sane entry count
bool IsJpeg(const std::uint8_t* data, std::size_t size);  // FF D8 FF
bool IsPng(const std::uint8_t* data, std::size_t size);   // 89 'PNG' 0D 0A 1A 0A
bool IsGif(const std::uint8_t* data, std::size_t size);   // "GIF87a" / "GIF89a"
bool IsTiff(const std::uint8_t* data, std::size_t size);  // "II*\0" / "MM\0*"
bool IsWebp(const std::uint8_t* data, std::size_t size);  // "RIFF" .... "WEBP"
bool IsHeif(const std::uint8_t* data, std::size_t size);  // "ftyp" box naming a HEIF brand, not AVIF
bool IsAvif(const std::uint8_t* data, std::size_t size);  // "ftyp" box naming "avif" or "avis"
bool IsJxl(const std::uint8_t* data, std::size_t size);   // FF 0A, or the JPEG XL container's box

Status DecodeBmp(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
Status DecodeIco(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
// Whether DecodeIco would decode the file: the same entries tried in the same order, a PNG entry
// checked by ProbePng, a DIB entry decoded and dropped. The status DecodeIco gives, except that
// running out of memory for a PNG entry's picture cannot happen here.
Status ProbeIco(const std::uint8_t* data, std::size_t size);
Status DecodeJpeg(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
// Whether DecodeJpeg would decode the file, without its picture: the same decoder with the same
// checks, but the coded data of the scans is passed over instead of decoded (its decoding
// cannot fail; a progressive file's DC scans are still decoded), a colour file is read out as
// luminance only and no picture memory is taken. The status DecodeJpeg gives, except that
// running out of memory for the picture cannot happen here.
Status ProbeJpeg(const std::uint8_t* data, std::size_t size);
// DecodeJpeg (or, with `probe`, ProbeJpeg, leaving *out empty) on at most `limit` bytes of the
// file open at `fd`, read from its current position as the decoder asks for them instead of
// whole beforehand. The same answers as on those bytes in memory; a failing read gives
// Win32Error.
Status DecodeJpegFile(int fd, std::uint64_t limit, bool probe, std::unique_ptr<Bitmap>* out);
Status DecodePng(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
// Whether DecodePng would decode the file, without its picture: libpng reads the file up to its
// image data with the same checks, then the image data is inflated and checked as libpng reads
// it for the rows, one row at a time, without unfiltering or transforming them
// (png_image_data_check.h). The status DecodePng gives, except that running out of memory for
// the picture cannot happen here.
Status ProbePng(const std::uint8_t* data, std::size_t size);
Status DecodeGif(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
Status DecodeTiff(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
Status DecodeWebp(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
// HEIF files of either kind, HEIC or AVIF (see heif_decoder.cpp).
Status DecodeHeif(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
Status DecodeJxl(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out);
// libjxl's working memory per pixel besides the bitmap DecodeJxl makes: three colour planes and
// one extra of 4-byte samples.
inline constexpr std::uint64_t kJxlWorkBytesPerPixel = 16;

Status EncodeBmp(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
// Without a quality in `parameters`, JPEG output takes 92 or the source's estimated quality
// (Metadata().jpeg_quality) when that is higher, at most 98; it keeps a JPEG source's chroma
// subsampling (Metadata().jpeg_h_sampling / jpeg_v_sampling), else 4:2:0.
Status EncodeJpeg(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
// PNG at zlib level 3 with libpng's adaptive filters; a large picture's rows are deflated in
// bands on the cores free for it (png_image_data.h).
Status EncodePng(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
// EncodePng at zlib compression level `level` (0-9; InvalidParameter otherwise), for measuring
// the level EncodePng uses. `threads` 0: as EncodePng, the process's cores shared out between
// the PNG files being encoded at the moment; otherwise the image data is deflated in as many
// bands of rows as that many threads take (png_image_data.h).
Status EncodePngWithLevel(const Bitmap& bitmap, int level, std::FILE* file, int threads = 0);
Status EncodeGif(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
Status EncodeTiff(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
Status EncodeWebp(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
// Without a quality in `parameters`: HEIC at 70 and AVIF at 80 (visually lossless), JPEG XL
// lossless for a source that was (Metadata().lossy false), else at distance 1.
Status EncodeHeic(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
Status EncodeAvif(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);
Status EncodeJxl(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file);

}  // namespace codec
