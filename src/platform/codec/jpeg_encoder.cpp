// JPEG encoding with libjpeg-turbo and the standard Huffman tables. Quality: the parameters', or
// else 92, raised to the quality estimated for a JPEG source when that is higher (at most 98), so
// a finely compressed photograph does not come out visibly coarser. Chroma subsampling: the JPEG
// source's own (1x1 luma sampling 4:4:4, 2x1 4:2:2, 2x2 4:2:0), otherwise 4:2:0. Grey pictures
// (16-bit grey, or indexed with an all-grey palette) are written as one-component greyscale
// files, everything else as YCbCr. EXIF goes into APP1, XMP into a second APP1, the ICC profile
// into as many APP2 chunks as it needs. The resolution goes into the JFIF header, or into EXIF
// for a picture that has an EXIF block (no JFIF header is written then).
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>

#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_markers.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/pixel_convert.h"

namespace codec {

namespace {

constexpr int kDefaultQuality = 92;
constexpr int kMaxSourceQuality = 98;  // past this the file grows fast for no visible gain
constexpr int kMaxSampling = 2;
constexpr std::size_t kFileBufferBytes = 64 * 1024;

// A libjpeg destination that writes into a stdio stream; a short write is a libjpeg error.
struct FileDestination {
  jpeg_destination_mgr pub;
  std::FILE* file;
  JOCTET buffer[kFileBufferBytes];
};

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kFileBufferBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  if (std::fwrite(dest->buffer, 1, kFileBufferBytes, dest->file) != kFileBufferBytes) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kFileBufferBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<FileDestination*>(cinfo->dest);
  const std::size_t used = kFileBufferBytes - dest->pub.free_in_buffer;
  if (used > 0 && std::fwrite(dest->buffer, 1, used, dest->file) != used) ERREXIT(cinfo, JERR_FILE_WRITE);
  if (std::fflush(dest->file) != 0) ERREXIT(cinfo, JERR_FILE_WRITE);
}

bool IsGrey(const Bitmap& bitmap) {
  if (bitmap.Format() == kPixelFormat16bppGrayScale) return true;
  if (!IsIndexedPixelFormat(bitmap.Format())) return false;
  const ColorPalette& palette = bitmap.Palette();
  if (palette.Count == 0) return false;
  for (std::uint32_t i = 0; i < palette.Count; ++i) {
    const std::uint32_t c = palette.Entries[i];
    if (((c >> 16) & 0xFF) != (c & 0xFF) || ((c >> 8) & 0xFF) != (c & 0xFF)) return false;
  }
  return true;
}

// Everything with a destructor, outside the frame libjpeg may jump back to.
struct EncodeState {
  std::vector<std::uint32_t> argb;
  std::vector<std::uint8_t> row;
  std::vector<std::uint8_t> marker;
  std::vector<std::uint8_t> exif;  // the picture's EXIF block with its resolution
  std::unique_ptr<FileDestination> dest;
  Status status = Status::GenericError;
};

// Runs libjpeg; holds no object with a destructor, so a jump back from libjpeg skips nothing.
void Encode(jpeg_compress_struct* cinfo, JpegErrorManager* errors, const Bitmap& bitmap, int quality,
            std::FILE* file, EncodeState* state) {
  if (setjmp(errors->jump)) return;
  jpeg_create_compress(cinfo);
  state->dest->pub.init_destination = InitDestination;
  state->dest->pub.empty_output_buffer = EmptyOutputBuffer;
  state->dest->pub.term_destination = TermDestination;
  state->dest->file = file;
  cinfo->dest = &state->dest->pub;

  const bool grey = IsGrey(bitmap);
  // Rows of 24-bit and 32-bit (straight or no alpha) pixels go to libjpeg as they lie, blue
  // first; the alpha byte is skipped, as the conversion below drops it too. Other formats are
  // converted row by row.
  const PixelFormat format = bitmap.Format();
  const bool direct = !grey && (format == kPixelFormat24bppRGB || format == kPixelFormat32bppRGB ||
                                format == kPixelFormat32bppARGB);
  const bool four_bytes = direct && format != kPixelFormat24bppRGB;
  cinfo->image_width = static_cast<JDIMENSION>(bitmap.Width());
  cinfo->image_height = static_cast<JDIMENSION>(bitmap.Height());
  cinfo->input_components = grey ? 1 : four_bytes ? 4 : 3;
  cinfo->in_color_space = grey ? JCS_GRAYSCALE : four_bytes ? JCS_EXT_BGRX : JCS_EXT_BGR;
  jpeg_set_defaults(cinfo);  // YCbCr with 2x2 luma sampling: 4:2:0
  jpeg_set_quality(cinfo, quality, TRUE);
  const ImageMetadata& metadata = bitmap.Metadata();
  if (!grey && metadata.jpeg_h_sampling >= 1 && metadata.jpeg_h_sampling <= kMaxSampling &&
      metadata.jpeg_v_sampling >= 1 && metadata.jpeg_v_sampling <= kMaxSampling) {
    // Chroma stays at 1x1: the luma factors alone set the subsampling.
    cinfo->comp_info[0].h_samp_factor = metadata.jpeg_h_sampling;
    cinfo->comp_info[0].v_samp_factor = metadata.jpeg_v_sampling;
  }
  // Standard Huffman tables: optimised ones take a second pass over every coefficient, which
  // costs about a tenth of a whole stamping run for files some 5% smaller.
  cinfo->optimize_coding = FALSE;
  SetJfifHeader(cinfo, metadata, !state->exif.empty());

  const std::size_t width = static_cast<std::size_t>(bitmap.Width());
  state->argb.resize(width);
  state->row.resize(width * 3);
  jpeg_start_compress(cinfo, TRUE);
  WriteMetadataMarkers(cinfo, metadata, state->exif, &state->marker);
  while (direct && cinfo->next_scanline < cinfo->image_height) {
    // libjpeg reads the row and never writes it.
    JSAMPROW row = const_cast<std::uint8_t*>(bitmap.Row(static_cast<int>(cinfo->next_scanline)));
    if (jpeg_write_scanlines(cinfo, &row, 1) != 1) return;
  }
  while (cinfo->next_scanline < cinfo->image_height) {
    const int y = static_cast<int>(cinfo->next_scanline);
    ReadRowArgb(bitmap, y, 0, bitmap.Width(), state->argb.data());
    std::uint8_t* p = state->row.data();
    for (std::size_t x = 0; x < width; ++x) {
      const std::uint32_t c = state->argb[x];
      if (grey) {
        *p++ = static_cast<std::uint8_t>(c);
      } else {
        *p++ = static_cast<std::uint8_t>(c);
        *p++ = static_cast<std::uint8_t>(c >> 8);
        *p++ = static_cast<std::uint8_t>(c >> 16);
      }
    }
    JSAMPROW row = state->row.data();
    if (jpeg_write_scanlines(cinfo, &row, 1) != 1) return;
  }
  jpeg_finish_compress(cinfo);
  state->status = Status::Ok;
}

}  // namespace

Status EncodeJpeg(const Bitmap& bitmap, const EncoderParameters* parameters, std::FILE* file) {
  if (file == nullptr || bitmap.Width() <= 0 || bitmap.Height() <= 0) return Status::InvalidParameter;
  if (bitmap.Width() > JPEG_MAX_DIMENSION || bitmap.Height() > JPEG_MAX_DIMENSION) return Status::ValueOverflow;
  int quality = kDefaultQuality;
  if (parameters != nullptr && parameters->quality >= 0) {
    quality = std::clamp(parameters->quality, 1, 100);
  } else if (bitmap.Metadata().jpeg_quality > quality) {
    quality = std::min(bitmap.Metadata().jpeg_quality, kMaxSourceQuality);
  }

  EncodeState state;
  JpegErrorManager errors;
  jpeg_compress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = InstallJpegErrorManager(&errors);
  try {
    state.dest.reset(new FileDestination());
    state.exif = ExifForOutput(bitmap.Metadata(), false);
    Encode(&cinfo, &errors, bitmap, quality, file, &state);
  } catch (const std::bad_alloc&) {
    state.status = Status::OutOfMemory;
  }
  jpeg_destroy_compress(&cinfo);
  if (state.status != Status::Ok && std::ferror(file)) return Status::Win32Error;
  return state.status;
}

}  // namespace codec
