// JpegCoefficients: opening the file and reading its header, reading every block (turned
// upright where the orientation asks), and coding the whole file again.
#include "platform/codec/jpeg_coefficients.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/codec/file_open.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_coefficients_state.h"
#include "platform/codec/jpeg_limits.h"
#include "platform/codec/jpeg_markers.h"
#include "platform/codec/metadata_exif.h"
#include "platform/codec/orient_upright.h"

namespace codec {
namespace {

// The progress monitor of the block reading: the bound on the scans, and each scan's layout
// kept for the copy, taken when libjpeg has set the scan up and before it reads its data (the
// monitor runs before every step of the reading loop).
void RecordScan(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  LimitScans(cinfo);
  auto* state = static_cast<JpegCoefficients::State*>(cinfo->client_data);
  if (cinfo->input_scan_number == state->scans_seen || state->scans.size() == state->scans.capacity()) return;
  state->scans_seen = cinfo->input_scan_number;
  jpeg_scan_info scan{};
  scan.comps_in_scan = cinfo->comps_in_scan;
  for (int i = 0; i < cinfo->comps_in_scan; ++i) scan.component_index[i] = cinfo->cur_comp_info[i]->component_index;
  if (cinfo->progressive_mode) {
    scan.Ss = cinfo->Ss;
    scan.Se = cinfo->Se;
    scan.Ah = cinfo->Ah;
    scan.Al = cinfo->Al;
  } else {
    scan.Se = DCTSIZE2 - 1;  // a sequential scan codes every coefficient, whatever its header says
  }
  state->scans.push_back(scan);  // room was reserved: no allocation inside libjpeg
}

// Reads the header and works out the upright picture. Holds no object with a destructor, so a
// jump back from libjpeg skips nothing.
Status ReadHeader(JpegCoefficients::State* s) {
  if (setjmp(s->errors.jump)) return JpegErrorStatus(s->errors);
  jpeg_decompress_struct& c = s->source;
  s->created = true;
  jpeg_create_decompress(&c);
  c.mem->max_memory_to_use = kMaxWorkMemory;
  c.client_data = s;
  s->progress.progress_monitor = RecordScan;
  c.progress = &s->progress;
  InstallFileSource(&c, s->file.get());
  SaveMetadataMarkers(&c);
  if (jpeg_read_header(&c, TRUE) != JPEG_HEADER_OK) return Status::GenericError;
  // The decoder's own refusal of a few bytes that claim a large picture.
  if (!BytesCanHoldBlocks(c, s->file_bytes)) return Status::GenericError;
  ReadJpegMetadata(c, &s->metadata);

  const bool grey = c.jpeg_color_space == JCS_GRAYSCALE && c.num_components == 1;
  const bool colour = c.jpeg_color_space == JCS_YCbCr && c.num_components == 3;
  s->orientation = s->metadata.orientation;
  s->turn = TurnOf(s->orientation);
  const bool transpose = s->turn.transpose;
  s->width = static_cast<int>(transpose ? c.image_height : c.image_width);
  s->height = static_cast<int>(transpose ? c.image_width : c.image_height);
  s->max_h = transpose ? c.max_v_samp_factor : c.max_h_samp_factor;
  s->max_v = transpose ? c.max_h_samp_factor : c.max_v_samp_factor;
  if (!grey && !colour) {
    s->obstacle = JpegObstacle::kColourSpace;
  } else if (c.arith_code) {
    s->obstacle = JpegObstacle::kArithmetic;
  } else if (!SamplingIsWhole(c)) {
    s->obstacle = JpegObstacle::kSampling;
  } else if (!FitsDecodeBudget(c.image_width, c.image_height, grey ? kPixelFormat8bppIndexed : kPixelFormat24bppRGB)) {
    s->obstacle = JpegObstacle::kTooLarge;
  } else if ((s->turn.flip_h && s->width % (DCTSIZE * s->max_h) != 0) ||
             (s->turn.flip_v && s->height % (DCTSIZE * s->max_v) != 0)) {
    // A mirrored direction would bring the partial MCUs of the right or bottom edge to the left
    // or top, where no partial MCU can be.
    s->obstacle = JpegObstacle::kOrientation;
  }
  if (s->turn.Any()) DescribeUpright(&s->metadata, transpose);
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if (c.quant_tbl_ptrs[t] == nullptr) continue;
    s->header_has[t] = true;
    std::memcpy(s->header_tables[t].data(), c.quant_tbl_ptrs[t]->quantval, sizeof c.quant_tbl_ptrs[t]->quantval);
  }
  return Status::Ok;
}

// Whether every coefficient the decode uses came from the file as the header's tables quantised
// it: no progressive coefficient left unsent or unrefined (the decode would smooth such blocks
// with their neighbours), and no quantisation table defined anew after the header.
bool BlocksAreComplete(const JpegCoefficients::State& s) {
  const jpeg_decompress_struct& c = s.source;
  if (c.progressive_mode && c.coef_bits != nullptr) {
    for (int ci = 0; ci < c.num_components; ++ci) {
      for (int k = 0; k < DCTSIZE2; ++k) {
        if (c.coef_bits[ci][k] != 0) return false;
      }
    }
  }
  const auto header_table = [&s](int t, const JQUANT_TBL* table) {
    return std::memcmp(s.header_tables[t].data(), table->quantval, sizeof table->quantval) == 0;
  };
  for (int t = 0; t < NUM_QUANT_TBLS; ++t) {
    if ((c.quant_tbl_ptrs[t] != nullptr) != s.header_has[t]) return false;
    if (s.header_has[t] && !header_table(t, c.quant_tbl_ptrs[t])) return false;
  }
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    const int t = component.quant_tbl_no;
    if (t < 0 || t >= NUM_QUANT_TBLS || !s.header_has[t] || component.quant_table == nullptr ||
        !header_table(t, component.quant_table))
      return false;
  }
  return true;
}

// Reads the coefficients and lays out the upright planes. No object with a destructor is made
// here once libjpeg may jump back.
Status ReadAll(JpegCoefficients::State* s) {
  if (setjmp(s->errors.jump)) return JpegErrorStatus(s->errors);
  jpeg_decompress_struct& c = s->source;
  const auto common = reinterpret_cast<j_common_ptr>(&c);
  const bool transpose = s->turn.transpose;
  s->planes.resize(static_cast<std::size_t>(c.num_components));
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    JpegPlane& plane = s->planes[ci];
    plane.h = transpose ? component.v_samp_factor : component.h_samp_factor;
    plane.v = transpose ? component.h_samp_factor : component.v_samp_factor;
    plane.width_in_blocks = transpose ? component.height_in_blocks : component.width_in_blocks;
    plane.height_in_blocks = transpose ? component.width_in_blocks : component.height_in_blocks;
  }
  // The upright picture's arrays must be asked for before the reading makes libjpeg's own; the
  // encoder reads them a row of MCUs at a time.
  if (s->turn.Any()) {
    s->upright_arrays.resize(static_cast<std::size_t>(c.num_components));
    for (int ci = 0; ci < c.num_components; ++ci) {
      const JpegPlane& plane = s->planes[ci];
      s->upright_arrays[ci] = c.mem->request_virt_barray(
          common, JPOOL_IMAGE, TRUE, RoundUp(plane.width_in_blocks, static_cast<JDIMENSION>(plane.h)),
          RoundUp(plane.height_in_blocks, static_cast<JDIMENSION>(plane.v)), static_cast<JDIMENSION>(plane.v));
    }
  }
  s->scans.reserve(kMaxScans + 1);
  s->stored_arrays = jpeg_read_coefficients(&c);
  if (s->stored_arrays == nullptr || s->errors.warnings != 0 || !BlocksAreComplete(*s)) return Status::GenericError;

  s->stored.resize(static_cast<std::size_t>(c.num_components));
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    const auto h = static_cast<JDIMENSION>(component.h_samp_factor);
    const auto v = static_cast<JDIMENSION>(component.v_samp_factor);
    FillPlane(common, s->stored_arrays[ci], RoundUp(component.width_in_blocks, h),
              RoundUp(component.height_in_blocks, v), &s->stored[ci]);
    JpegPlane& plane = s->planes[ci];
    if (!s->turn.Any()) {
      plane.blocks = s->stored[ci];
      continue;
    }
    FillPlane(common, s->upright_arrays[ci], RoundUp(plane.width_in_blocks, static_cast<JDIMENSION>(plane.h)),
              RoundUp(plane.height_in_blocks, static_cast<JDIMENSION>(plane.v)), &plane.blocks);
    TurnBlocks(s->stored[ci], s->turn, &plane.blocks);
  }
  s->read = true;
  return Status::Ok;
}

// Whether the Huffman tables of the source are all standard ones (those `standard`, a
// compressor after jpeg_set_defaults, holds).
bool UsesStandardTables(const jpeg_decompress_struct& source, const jpeg_compress_struct& standard) {
  const auto same = [](const JHUFF_TBL* a, const JHUFF_TBL* b) {
    if (a == nullptr || b == nullptr || std::memcmp(a->bits, b->bits, sizeof a->bits) != 0) return false;
    int count = 0;
    for (int i = 1; i <= 16; ++i) count += a->bits[i];
    return count <= 256 && std::memcmp(a->huffval, b->huffval, static_cast<std::size_t>(count)) == 0;
  };
  for (int t = 0; t < NUM_HUFF_TBLS; ++t) {
    if (source.dc_huff_tbl_ptrs[t] != nullptr && !same(source.dc_huff_tbl_ptrs[t], standard.dc_huff_tbl_ptrs[0]) &&
        !same(source.dc_huff_tbl_ptrs[t], standard.dc_huff_tbl_ptrs[1]))
      return false;
    if (source.ac_huff_tbl_ptrs[t] != nullptr && !same(source.ac_huff_tbl_ptrs[t], standard.ac_huff_tbl_ptrs[0]) &&
        !same(source.ac_huff_tbl_ptrs[t], standard.ac_huff_tbl_ptrs[1]))
      return false;
  }
  return true;
}

// Everything the coding of the whole file holds, outside the frame libjpeg may jump back to.
struct EncodeParts {
  EncodeParts() { cinfo.err = InstallJpegErrorManager(&errors); }
  EncodeParts(const EncodeParts&) = delete;
  EncodeParts& operator=(const EncodeParts&) = delete;
  ~EncodeParts() { jpeg_destroy_compress(&cinfo); }
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors;
  VectorDestination destination;
  std::vector<std::uint8_t> exif, scratch;
  std::vector<jpeg_scan_info> scans;
};

Status RunEncode(JpegCoefficients::State& s, const ImageMetadata& metadata, EncodeParts* p) {
  if (setjmp(p->errors.jump)) return JpegErrorStatus(p->errors);
  jpeg_compress_struct& c = p->cinfo;
  jpeg_create_compress(&c);
  CopyUprightParameters(s, &c);
  c.restart_interval = s.source.restart_interval;
  c.scan_info = p->scans.data();
  c.num_scans = static_cast<int>(p->scans.size());
  // A progressive file always gets optimised tables from libjpeg; a sequential one keeps the
  // kind it had: the standard tables, or tables made for its own blocks.
  c.optimize_coding = UsesStandardTables(s.source, c) ? FALSE : TRUE;
  // The header as the encoder writes it for this metadata, not as the source had it.
  c.JFIF_major_version = 1;
  c.JFIF_minor_version = 1;
  c.density_unit = 0;
  c.X_density = 1;
  c.Y_density = 1;
  c.write_Adobe_marker = FALSE;
  SetJfifHeader(&c, metadata, !p->exif.empty());
  InstallVectorDestination(&c, &p->destination);
  jpeg_write_coefficients(&c, s.UprightArrays());
  WriteMetadataMarkers(&c, metadata, p->exif, &p->scratch);
  jpeg_finish_compress(&c);
  return Status::Ok;
}

}  // namespace

JpegCoefficients::State::~State() {
  if (created) jpeg_destroy_decompress(&source);
  if (fd >= 0) ::close(fd);
}

JpegCoefficients::JpegCoefficients(std::unique_ptr<State> state) : state_(std::move(state)) {}
JpegCoefficients::~JpegCoefficients() = default;

Status JpegCoefficients::Open(const char* path, std::unique_ptr<JpegCoefficients>* out) {
  if (path == nullptr || out == nullptr) return Status::InvalidParameter;
  if (*path == '\0') return Status::FileNotFound;
  try {
    auto state = std::make_unique<State>();
    state->fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (state->fd < 0) return OpenStatus(errno);
    struct stat info {};
    if (::fstat(state->fd, &info) != 0) return Status::Win32Error;
    if (!S_ISREG(info.st_mode) || info.st_size <= 0) return Status::UnknownImageFormat;
    if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return Status::OutOfMemory;
    std::uint8_t prefix[3];
    ssize_t got;
    do {
      got = ::pread(state->fd, prefix, sizeof prefix, 0);
    } while (got < 0 && errno == EINTR);
    if (got < 0) return Status::Win32Error;
    if (!IsJpeg(prefix, static_cast<std::size_t>(got))) return Status::UnknownImageFormat;
    state->file_bytes = static_cast<std::uint64_t>(info.st_size);
    state->file = std::make_unique<FileSource>();
    state->file->fd = state->fd;
    state->file->remaining = state->file_bytes;
    state->source.err = InstallJpegErrorManager(&state->errors);
    const Status status = ReadHeader(state.get());
    if (state->file->read_failed) return Status::Win32Error;
    if (status != Status::Ok) return status;
    out->reset(new JpegCoefficients(std::move(state)));
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

int JpegCoefficients::Width() const { return state_->width; }
int JpegCoefficients::Height() const { return state_->height; }
int JpegCoefficients::McuWidth() const { return DCTSIZE * state_->max_h; }
int JpegCoefficients::McuHeight() const { return DCTSIZE * state_->max_v; }
JpegObstacle JpegCoefficients::Obstacle() const { return state_->obstacle; }
const ImageMetadata& JpegCoefficients::Metadata() const { return state_->metadata; }
std::uint64_t JpegCoefficients::ReplacedBlocks() const { return state_->replaced; }

int JpegCoefficients::ContextColumns() const {
  const jpeg_decompress_struct& c = state_->source;
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    if ((state_->turn.transpose ? component.v_samp_factor : component.h_samp_factor) < state_->max_h) return 1;
  }
  return 0;
}

int JpegCoefficients::ContextRows() const {
  const jpeg_decompress_struct& c = state_->source;
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    if ((state_->turn.transpose ? component.h_samp_factor : component.v_samp_factor) < state_->max_v) return 1;
  }
  return 0;
}

std::uint64_t JpegCoefficients::BlockBytes() const {
  const jpeg_decompress_struct& c = state_->source;
  std::uint64_t bytes = 0;
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    bytes += std::uint64_t{RoundUp(component.width_in_blocks, static_cast<JDIMENSION>(component.h_samp_factor))} *
             RoundUp(component.height_in_blocks, static_cast<JDIMENSION>(component.v_samp_factor)) * sizeof(JBLOCK);
  }
  return state_->turn.Any() ? 2 * bytes : bytes;
}

bool JpegCoefficients::HasTablesOfQuality(int quality) const {
  const jpeg_decompress_struct& source = state_->source;
  struct Scratch {
    jpeg_compress_struct cinfo{};
    JpegErrorManager errors;
    ~Scratch() { jpeg_destroy_compress(&cinfo); }
  } scratch;
  scratch.cinfo.err = InstallJpegErrorManager(&scratch.errors);
  // The tables EncodeJpeg sets: libjpeg's standard ones scaled to the quality, held to baseline.
  const auto made = [&]() {
    if (setjmp(scratch.errors.jump)) return false;
    jpeg_create_compress(&scratch.cinfo);
    scratch.cinfo.in_color_space = JCS_RGB;
    scratch.cinfo.input_components = 3;
    jpeg_set_defaults(&scratch.cinfo);
    jpeg_set_quality(&scratch.cinfo, quality, TRUE);
    return true;
  };
  if (quality < 1 || quality > 100 || !made()) return false;
  for (int ci = 0; ci < source.num_components; ++ci) {
    const int t = source.comp_info[ci].quant_tbl_no;
    const JQUANT_TBL* wanted = scratch.cinfo.quant_tbl_ptrs[ci == 0 ? 0 : 1];
    if (t < 0 || t >= NUM_QUANT_TBLS || source.quant_tbl_ptrs[t] == nullptr || wanted == nullptr ||
        std::memcmp(source.quant_tbl_ptrs[t]->quantval, wanted->quantval, sizeof wanted->quantval) != 0)
      return false;
  }
  return true;
}

Status JpegCoefficients::ReadBlocks() {
  State& s = *state_;
  if (s.read) return Status::Ok;
  if (s.obstacle != JpegObstacle::kNone) return Status::InvalidParameter;
  try {
    const Status status = ReadAll(&s);
    if (s.file->read_failed) return Status::Win32Error;
    return status;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

Status JpegCoefficients::Encode(const ImageMetadata& metadata, std::vector<std::uint8_t>* out) const {
  State& s = *state_;
  if (!s.read || out == nullptr) return Status::InvalidParameter;
  try {
    EncodeParts parts;
    parts.exif = ExifForOutput(metadata, false);
    parts.scans = s.scans;
    parts.destination.out = out;
    // About the source's size: room for it at once spares the copies of a growing buffer.
    out->reserve(static_cast<std::size_t>(s.file_bytes + s.file_bytes / 8 + (1 << 16)));
    const Status status = RunEncode(s, metadata, &parts);
    if (status != Status::Ok) out->clear();
    return status;
  } catch (const std::bad_alloc&) {
    out->clear();
    return Status::OutOfMemory;
  }
}

}  // namespace codec
