// JPEG decoding with libjpeg-turbo: baseline, progressive, greyscale (8-bit indexed with a grey
// palette), colour (24-bit RGB) and CMYK/YCCK (converted to 24-bit sRGB through the file's CMYK
// profile or the standard one, Adobe's inverted CMYK recognised, the profile kept then being
// sRGB). EXIF, XMP and the ICC profile are kept; the EXIF orientation is read but the pixels are
// left as stored. The resolution comes from the JFIF header, or else from EXIF. The source
// quality is estimated from the luminance quantisation table.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>

#include "platform/codec/cmyk_to_srgb.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_file_source.h"
#include "platform/codec/jpeg_scan_skip.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

// A progressive file can hold any number of scans, each one a pass over the whole coefficient
// buffer; a hostile file with thousands of tiny scans would take minutes.
constexpr int kMaxScans = 500;
// libjpeg's own working memory (the coefficient buffer of a progressive file is the large part).
constexpr long kMaxWorkMemory = 1L << 30;

constexpr char kExifPrefix[] = "Exif\0";                            // 6 bytes with the terminator
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";       // 29 bytes with the terminator
constexpr char kIccPrefix[] = "ICC_PROFILE";                        // 12 bytes, then seq and count
constexpr std::size_t kExifPrefixBytes = 6;
constexpr std::size_t kXmpPrefixBytes = sizeof(kXmpPrefix);
constexpr std::size_t kIccHeaderBytes = sizeof(kIccPrefix) + 2;

// libjpeg's standard luminance table, in natural order, that jpeg_set_quality scales.
constexpr unsigned kStdLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The quality 1-100 whose libjpeg scaling of the standard table comes nearest to `table`.
int EstimateQuality(const JQUANT_TBL* table) {
  int best = 0;
  unsigned long best_error = ~0UL;
  for (int q = 1; q <= 100; ++q) {
    const unsigned long scale = q < 50 ? 5000 / q : 200 - 2 * q;
    unsigned long error = 0;
    for (int i = 0; i < 64; ++i) {
      unsigned long v = (kStdLuminance[i] * scale + 50) / 100;
      v = v < 1 ? 1 : (v > 255 ? 255 : v);
      const unsigned long have = table->quantval[i];
      error += have > v ? have - v : v - have;
    }
    if (error <= best_error) {  // ties go to the higher quality, which gives the same table
      best_error = error;
      best = q;
    }
  }
  return best;
}

bool HasPrefix(const jpeg_marker_struct* marker, const char* prefix, std::size_t length) {
  return marker->data_length >= length && std::memcmp(marker->data, prefix, length) == 0;
}

// Collects EXIF, XMP and the ICC profile (its APP2 chunks put back in sequence order; a profile
// with a missing or repeated chunk is dropped).
void ReadMarkers(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata) {
  const jpeg_marker_struct* icc_chunks[256] = {};
  int icc_count = 0;
  bool icc_damaged = false;
  for (const jpeg_marker_struct* m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && metadata->exif.empty() && HasPrefix(m, kExifPrefix, kExifPrefixBytes)) {
      metadata->exif.assign(m->data + kExifPrefixBytes, m->data + m->data_length);
    } else if (m->marker == JPEG_APP0 + 1 && metadata->xmp.empty() && HasPrefix(m, kXmpPrefix, kXmpPrefixBytes)) {
      metadata->xmp.assign(m->data + kXmpPrefixBytes, m->data + m->data_length);
    } else if (m->marker == JPEG_APP0 + 2 && HasPrefix(m, kIccPrefix, sizeof(kIccPrefix))) {
      if (m->data_length < kIccHeaderBytes) { icc_damaged = true; continue; }
      const int seq = m->data[sizeof(kIccPrefix)];
      const int count = m->data[sizeof(kIccPrefix) + 1];
      if (seq < 1 || count < 1 || seq > count || (icc_count != 0 && count != icc_count) || icc_chunks[seq]) {
        icc_damaged = true;
        continue;
      }
      icc_count = count;
      icc_chunks[seq] = m;
    }
  }
  if (icc_count == 0 || icc_damaged) return;
  for (int seq = 1; seq <= icc_count; ++seq) {
    if (icc_chunks[seq] == nullptr) return;
  }
  for (int seq = 1; seq <= icc_count; ++seq) {
    const jpeg_marker_struct* m = icc_chunks[seq];
    metadata->icc.insert(metadata->icc.end(), m->data + kIccHeaderBytes, m->data + m->data_length);
  }
}

// The resolution of the JFIF header when it names a unit, else the EXIF block's.
void ReadResolution(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata) {
  if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2) && cinfo.X_density > 0 &&
      cinfo.Y_density > 0) {
    const double scale = cinfo.density_unit == 2 ? 2.54 : 1.0;  // 2: dots per centimetre
    metadata->dpi_x = cinfo.X_density * scale;
    metadata->dpi_y = cinfo.Y_density * scale;
  }
  FillResolutionFromExif(metadata);
}

void OnProgress(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  if (cinfo->input_scan_number > kMaxScans) {
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    cinfo->err->error_exit(common);
  }
}

// Whether `bytes` of file can hold a Huffman-coded picture of this frame: every block of a
// component that a scan codes costs at least one bit (a DC code, or a DC refinement bit), and
// every pixel lies in a block of each component, so even a file that codes a single component
// spends a bit on each of that component's blocks. An arithmetic-coded file has no such bound.
bool BytesCanHoldBlocks(const jpeg_decompress_struct& cinfo, std::uint64_t bytes) {
  if (cinfo.arith_code) return true;
  std::uint64_t fewest = ~std::uint64_t{0};
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& component = cinfo.comp_info[ci];
    fewest = std::min(fewest, std::uint64_t{component.width_in_blocks} * component.height_in_blocks);
  }
  return fewest / 8 <= bytes;
}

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

// Whether libjpeg's upsampler takes every colour component of `cinfo` as it is: each
// component's sampling must divide the largest in both directions, or a full decode stops at
// the start. A probe that leaves the colour components out would never get to that test, so it
// makes the test itself.
bool SamplingIsWhole(const jpeg_decompress_struct& cinfo) {
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& component = cinfo.comp_info[ci];
    if (component.h_samp_factor <= 0 || component.v_samp_factor <= 0) return false;
    if (cinfo.max_h_samp_factor % component.h_samp_factor != 0 ||
        cinfo.max_v_samp_factor % component.v_samp_factor != 0)
      return false;
  }
  return true;
}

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
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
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
    // colour conversion), with the fast integer transform.
    if (cinfo->out_color_space == JCS_EXT_BGR && cinfo->jpeg_color_space == JCS_YCbCr &&
        cinfo->num_components == 3 && SamplingIsWhole(*cinfo)) {
      cinfo->out_color_space = JCS_GRAYSCALE;
    }
    cinfo->dct_method = JDCT_IFAST;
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

  state->status = Bitmap::Create(static_cast<int>(cinfo->image_width), static_cast<int>(cinfo->image_height),
                                 format, &state->bitmap);
  if (state->status != Status::Ok) return;
  state->status = Status::GenericError;  // until the last row is in
  Bitmap& out = *state->bitmap;

  ImageMetadata& metadata = out.Metadata();
  ReadMarkers(*cinfo, &metadata);
  metadata.orientation = metadata.exif.empty() ? 1 : ExifOrientation(metadata.exif.data(), metadata.exif.size());
  const int luma_table = cinfo->comp_info[0].quant_tbl_no;
  if (luma_table >= 0 && luma_table < NUM_QUANT_TBLS && cinfo->quant_tbl_ptrs[luma_table] != nullptr) {
    metadata.jpeg_quality = EstimateQuality(cinfo->quant_tbl_ptrs[luma_table]);
  }
  metadata.jpeg_h_sampling = cinfo->comp_info[0].h_samp_factor;
  metadata.jpeg_v_sampling = cinfo->comp_info[0].v_samp_factor;
  metadata.lossy = true;
  ReadResolution(*cinfo, &metadata);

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
