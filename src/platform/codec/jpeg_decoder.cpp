// JPEG decoding with libjpeg-turbo: baseline, progressive, greyscale (8-bit indexed with a grey
// palette), colour (24-bit RGB) and CMYK/YCCK (converted to 24-bit sRGB through the file's CMYK
// profile or the standard one, Adobe's inverted CMYK recognised, the profile kept then being
// sRGB). EXIF, XMP and the ICC profile are kept; the EXIF orientation is read but the pixels are
// left as stored. The resolution comes from the JFIF header, or else from EXIF. The source
// quality is estimated from the luminance quantisation table.
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "platform/codec/cmyk_to_srgb.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_file_source.h"
#include "platform/codec/jpeg_limits.h"
#include "platform/codec/jpeg_markers.h"
#include "platform/codec/jpeg_scan_skip.h"

namespace codec {

namespace {

// Where the compressed bytes come from: a buffer in memory, or a file read as it goes.
struct Input {
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  FileSource* file = nullptr;
};

// Everything that has a destructor lives here, outside the frame that libjpeg may jump back to.
struct DecodeState {
  bool probe = false;  // check only: keep no picture (see ProbeJpeg)
  std::uint64_t bytes = 0;  // the size of the file, or of the bytes in memory
  ScanSkip scan_skip;  // a probe's pass over the coded data of the scans
  std::unique_ptr<Bitmap> bitmap;
  std::vector<std::uint8_t> cmyk_row;
  std::unique_ptr<CmykToSrgb> cmyk_to_srgb;  // null: no profile at all could be had
  std::vector<std::uint8_t> probe_row;
  Status status = Status::GenericError;
};

// Runs libjpeg on `cinfo` (already zeroed, error manager installed). Holds no object with a
// destructor, so a jump back from libjpeg skips nothing.
void Decode(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, jpeg_progress_mgr* progress,
            const Input& input, DecodeState* state) {
  if (setjmp(errors->jump)) return;  // state->status tells the caller what happened
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxWorkMemory;
  progress->progress_monitor = OnProgress;
  cinfo->progress = progress;
  if (input.file != nullptr) {
    InstallFileSource(cinfo, input.file);
  } else {
    jpeg_mem_src(cinfo, input.data, static_cast<unsigned long>(input.size));
  }
  SaveMetadataMarkers(cinfo);
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return;

  PixelFormat format = kPixelFormat24bppRGB;
  bool cmyk = false;
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo->out_color_space = JCS_GRAYSCALE;
      format = kPixelFormat8bppIndexed;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo->out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      cinfo->out_color_space = JCS_EXT_BGR;
      break;
  }
  if (!FitsDecodeBudget(cinfo->image_width, cinfo->image_height, format)) {
    state->status = Status::ValueOverflow;
    return;
  }
  // A few bytes that claim a large picture cost the whole picture, and a pass over all its
  // coefficients per scan: such a claim is refused here, before anything is taken for it.
  if (!BytesCanHoldBlocks(*cinfo, state->bytes)) return;

  if (state->probe) {
    // The same decoder with the same checks, so the same files fail; only the pixels are not
    // built. The coded data of the scans, whose decoding cannot fail and is nearly all of the
    // time, is passed over (see jpeg_scan_skip.h); a colour file is read out as its luminance
    // alone (libjpeg then leaves out the colour components' inverse transforms, upsampling and
    // colour conversion), and at an eighth of its size: each block's inverse transform is then
    // its DC value alone, and every row read out an eighth as long, with one row for eight. The
    // scaling fails no file the whole size would not: it changes no header check, and libjpeg
    // scales a component's blocks to 2 or 4 pixels only where its sampling divides the picture's
    // largest evenly, so the upsampling that remains is fractional exactly where it was.
    if (cinfo->out_color_space == JCS_EXT_BGR && cinfo->jpeg_color_space == JCS_YCbCr &&
        cinfo->num_components == 3 && SamplingIsWhole(*cinfo)) {
      cinfo->out_color_space = JCS_GRAYSCALE;
    }
    cinfo->scale_num = 1;
    cinfo->scale_denom = 8;
    InstallScanSkip(cinfo, &state->scan_skip);
    jpeg_start_decompress(cinfo);
    state->probe_row.resize(static_cast<std::size_t>(cinfo->output_width) *
                            static_cast<std::size_t>(cinfo->output_components));
    JSAMPROW row = state->probe_row.data();
    while (cinfo->output_scanline < cinfo->output_height) {
      if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return;
    }
    state->status = Status::Ok;
    return;
  }

  // libjpeg writes every pixel of every row, each straight to where a bottom-up picture holds
  // it, so the pixels are neither cleared first nor turned over afterwards.
  state->status = Bitmap::CreateForDecoder(static_cast<int>(cinfo->image_width),
                                           static_cast<int>(cinfo->image_height), format, true, &state->bitmap);
  if (state->status != Status::Ok) return;
  state->status = Status::GenericError;  // until the last row is in
  Bitmap& out = *state->bitmap;

  ImageMetadata& metadata = out.Metadata();
  ReadJpegMetadata(*cinfo, &metadata);

  if (format == kPixelFormat8bppIndexed) {
    ColorPalette palette;
    palette.Flags = ColorPalette::kGrayScale;
    palette.Count = 256;
    for (std::uint32_t i = 0; i < 256; ++i) palette.Entries[i] = 0xFF000000u | i << 16 | i << 8 | i;
    out.SetPalette(palette);
  }

  jpeg_start_decompress(cinfo);
  if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
      cinfo->output_components != (format == kPixelFormat8bppIndexed ? 1 : cmyk ? 4 : 3)) {
    return;
  }
  // Adobe writes CMYK inverted (255 = no ink), which libjpeg passes through as stored.
  const bool inverted = cinfo->saw_Adobe_marker;
  if (cmyk) {
    state->cmyk_row.resize(static_cast<std::size_t>(cinfo->output_width) * 4);
    state->cmyk_to_srgb = CmykToSrgb::Create(metadata.icc, {8, inverted != 0, false});
    metadata.icc = SrgbProfile();
  }
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    JSAMPROW row = cmyk ? state->cmyk_row.data() : out.Row(y);
    // The memory source never suspends, so every call delivers a row; guard anyway.
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return;
    if (cmyk && state->cmyk_to_srgb) state->cmyk_to_srgb->Convert(state->cmyk_row.data(), out.Row(y), out.Width());
    if (cmyk && !state->cmyk_to_srgb) NaiveCmykRowToBgr(state->cmyk_row.data(), out.Width(), inverted, out.Row(y));
  }
  // The pixels are complete; what follows the last scan is not needed.
  state->status = Status::Ok;
}

// The decode or the probe, with libjpeg's state owned here.
Status Run(const Input& input, DecodeState& state) {
  JpegErrorManager errors;
  jpeg_progress_mgr progress{};
  jpeg_decompress_struct cinfo;
  std::memset(&cinfo, 0, sizeof(cinfo));
  cinfo.err = InstallJpegErrorManager(&errors);
  state.bytes = input.file != nullptr ? input.file->remaining : input.size;
  try {
    Decode(&cinfo, &errors, &progress, input, &state);
  } catch (const std::bad_alloc&) {
    state.status = Status::OutOfMemory;
  }
  jpeg_destroy_decompress(&cinfo);
  if (input.file != nullptr && input.file->read_failed) return Status::Win32Error;
  return state.status;
}

// The same, reading at most `limit` bytes of the file at `fd` as it goes.
Status RunOnFile(int fd, std::uint64_t limit, DecodeState& state) {
  std::unique_ptr<FileSource> source(new (std::nothrow) FileSource);
  if (!source) return Status::OutOfMemory;
  source->fd = fd;
  source->remaining = limit;
  Input input;
  input.file = source.get();
  return Run(input, state);
}

}  // namespace

Status DecodeJpeg(const std::uint8_t* data, std::size_t size, std::unique_ptr<Bitmap>* out) {
  if (data == nullptr || out == nullptr || !IsJpeg(data, size)) return Status::InvalidParameter;
  DecodeState state;
  const Status status = Run(Input{data, size, nullptr}, state);
  if (status != Status::Ok) return status;
  *out = std::move(state.bitmap);
  return Status::Ok;
}

Status ProbeJpeg(const std::uint8_t* data, std::size_t size) {
  if (data == nullptr || !IsJpeg(data, size)) return Status::InvalidParameter;
  DecodeState state;
  state.probe = true;
  return Run(Input{data, size, nullptr}, state);
}

Status DecodeJpegFile(int fd, std::uint64_t limit, bool probe, std::unique_ptr<Bitmap>* out) {
  if (fd < 0 || out == nullptr) return Status::InvalidParameter;
  DecodeState state;
  state.probe = probe;
  const Status status = RunOnFile(fd, limit, state);
  if (status != Status::Ok) return status;
  *out = std::move(state.bitmap);  // empty for a probe
  return Status::Ok;
}

}  // namespace codec
