/*
 * Codes blue-first 24-bit rows into a JPEG stream that reaches the caller's descriptor through one
 * 64 KiB buffer. Start settles the quality, builds the libjpeg state and codes the header and
 * metadata; WriteRows feeds scanlines; Finish codes the end and flushes the rest. A libjpeg error
 * jumps back into the helper that made the call, which returns false, and the failed flag then
 * keeps later calls out of the compressor. The destination's error number tells a failed write
 * from a coding failure.
 */
#include "platform/codec/jpeg_row_writer.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include <jerror.h>

#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_markers.h"
#include "platform/codec/metadata_exif.h"

namespace codec {

namespace {

// The choices EncodeJpeg makes: the default quality, the highest source quality kept and the
// largest luma sampling factor kept.
constexpr int kDefaultQuality = 92;
// Caps a quality taken from the source, not one asked for: a source at 100 is written at 98, one
// at 95 stays at 95, and one at 80 gets the default 92.
constexpr int kMaxSourceQuality = 98;
constexpr int kMaxSampling = 2;
constexpr std::size_t kBufferBytes = 64 * 1024;

// A libjpeg destination that writes straight to a descriptor; the first failed write's error
// number is kept, and the write is then a libjpeg error.
struct Destination {
  // Must stay the first member: the callbacks cast libjpeg's pointer to it back to Destination.
  jpeg_destination_mgr pub;
  int fd = -1;
  int error = 0;
  JOCTET buffer[kBufferBytes];
};

bool WriteAll(Destination* dest, const JOCTET* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(dest->fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that returns 0 sets no errno, so EIO stands in; a 0 here would read as no failed
      // write.
      dest->error = written < 0 ? errno : EIO;
      return false;
    }
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

void InitDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferBytes;
}

boolean EmptyOutputBuffer(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  // libjpeg expects the whole buffer to go out here, whatever free_in_buffer says at that moment.
  if (!WriteAll(dest, dest->buffer, kBufferBytes)) ERREXIT(cinfo, JERR_FILE_WRITE);
  dest->pub.next_output_byte = dest->buffer;
  dest->pub.free_in_buffer = kBufferBytes;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* dest = reinterpret_cast<Destination*>(cinfo->dest);
  if (!WriteAll(dest, dest->buffer, kBufferBytes - dest->pub.free_in_buffer)) ERREXIT(cinfo, JERR_FILE_WRITE);
}

}  // namespace

struct JpegRowWriter::State {
  ~State() {
    if (created) jpeg_destroy_compress(&cinfo);
  }
  Destination dest;
  JpegErrorManager errors;
  jpeg_compress_struct cinfo{};
  bool created = false;
  bool failed = false;
  // Owned here and not in Begin, so that a jump out of Begin still leaves both vectors to be freed
  // with State.
  std::vector<std::uint8_t> exif;  // the picture's EXIF block with its resolution
  std::vector<std::uint8_t> marker;
};

namespace {

// The compressor set up as EncodeJpeg sets it for a 24-bit picture. Holds no object with a
// destructor, so a jump back from libjpeg skips nothing.
bool Begin(jpeg_compress_struct* cinfo, JpegErrorManager* errors, Destination* dest, int width, int height,
           int quality, const ImageMetadata& metadata, const std::vector<std::uint8_t>& exif,
           std::vector<std::uint8_t>* marker) {
  // A jump target dies with the function that set it, so each helper that enters libjpeg sets its
  // own.
  if (setjmp(errors->jump)) return false;
  jpeg_create_compress(cinfo);
  dest->pub.init_destination = InitDestination;
  dest->pub.empty_output_buffer = EmptyOutputBuffer;
  dest->pub.term_destination = TermDestination;
  cinfo->dest = &dest->pub;
  cinfo->image_width = static_cast<JDIMENSION>(width);
  cinfo->image_height = static_cast<JDIMENSION>(height);
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_EXT_BGR;
  // Needs in_color_space already set, and resets quality and sampling, so those are chosen after
  // it.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  // These are the luma factors; chroma stays at 1x1, so 2x2 gives 4:2:0 and 1x1 gives 4:4:4. A
  // factor of 0 or 4 leaves libjpeg's default.
  if (metadata.jpeg_h_sampling >= 1 && metadata.jpeg_h_sampling <= kMaxSampling && metadata.jpeg_v_sampling >= 1 &&
      metadata.jpeg_v_sampling <= kMaxSampling) {
    cinfo->comp_info[0].h_samp_factor = metadata.jpeg_h_sampling;
    cinfo->comp_info[0].v_samp_factor = metadata.jpeg_v_sampling;
  }
  cinfo->optimize_coding = FALSE;
  SetJfifHeader(cinfo, metadata, !exif.empty());
  jpeg_start_compress(cinfo, TRUE);
  WriteMetadataMarkers(cinfo, metadata, exif, marker);
  return true;
}

bool Write(jpeg_compress_struct* cinfo, JpegErrorManager* errors, const std::uint8_t* const* rows, int count) {
  if (setjmp(errors->jump)) return false;
  for (int i = 0; i < count; ++i) {
    // libjpeg reads the row and never writes it.
    JSAMPROW row = const_cast<std::uint8_t*>(rows[i]);
    // Past the declared height libjpeg takes no row and returns 0, so a surplus row fails the
    // writer.
    if (jpeg_write_scanlines(cinfo, &row, 1) != 1) return false;
  }
  return true;
}

bool End(jpeg_compress_struct* cinfo, JpegErrorManager* errors) {
  if (setjmp(errors->jump)) return false;
  // Fewer rows than the declared height is a libjpeg error here, so a short picture does not
  // finish as Ok.
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

JpegRowWriter::JpegRowWriter() = default;
JpegRowWriter::~JpegRowWriter() = default;

Status JpegRowWriter::Start(int fd, int width, int height, const ImageMetadata& metadata,
                            const EncoderParameters* parameters) {
  if (state_ || fd < 0 || width <= 0 || height <= 0) return Status::InvalidParameter;
  if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) return Status::ValueOverflow;
  int quality = kDefaultQuality;
  if (parameters != nullptr && parameters->quality >= 0) {
    quality = std::clamp(parameters->quality, 1, 100);
  } else if (metadata.jpeg_quality > quality) {
    quality = std::min(metadata.jpeg_quality, kMaxSourceQuality);
  }
  bool begun = false;
  try {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.dest.fd = fd;
    std::memset(&s.cinfo, 0, sizeof s.cinfo);
    s.cinfo.err = InstallJpegErrorManager(&s.errors);
    s.created = true;  // jpeg_destroy_compress is safe on a zeroed object
    s.exif = ExifForOutput(metadata, false);
    begun = Begin(&s.cinfo, &s.errors, &s.dest, width, height, quality, metadata, s.exif, &s.marker);
  } catch (const std::bad_alloc&) {
    // Null when State itself could not be allocated; otherwise the half-built state stays and
    // later calls see it as failed.
    if (state_) state_->failed = true;
    return Status::OutOfMemory;
  }
  if (!begun) {
    state_->failed = true;
    return state_->dest.error != 0 ? Status::Win32Error : Status::GenericError;
  }
  return Status::Ok;
}

Status JpegRowWriter::WriteRows(const std::uint8_t* const* rows, int count) {
  if (!state_ || state_->failed || rows == nullptr || count < 0) return Status::InvalidParameter;
  if (!Write(&state_->cinfo, &state_->errors, rows, count)) {
    state_->failed = true;
    return state_->dest.error != 0 ? Status::Win32Error : Status::GenericError;
  }
  return Status::Ok;
}

Status JpegRowWriter::Finish(int* write_error) {
  if (write_error != nullptr) *write_error = 0;
  if (!state_) return Status::InvalidParameter;
  State& s = *state_;
  // A failed writer skips End, but its stored write error is still reported below.
  if (!s.failed && !End(&s.cinfo, &s.errors)) s.failed = true;
  if (s.dest.error != 0) {
    if (write_error != nullptr) *write_error = s.dest.error;
    return Status::Win32Error;
  }
  return s.failed ? Status::GenericError : Status::Ok;
}

}  // namespace codec
