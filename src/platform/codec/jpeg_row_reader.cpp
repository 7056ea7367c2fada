#include "platform/codec/jpeg_row_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/codec/codec_table.h"
#include "platform/codec/file_open.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_file_source.h"
#include "platform/codec/jpeg_limits.h"
#include "platform/codec/jpeg_markers.h"

namespace codec {

struct JpegRowReader::State {
  ~State() {
    if (created) jpeg_destroy_decompress(&cinfo);
    if (source.fd >= 0) ::close(source.fd);
  }
  FileSource source;
  JpegErrorManager errors;
  jpeg_progress_mgr progress{};
  jpeg_decompress_struct cinfo{};
  bool created = false;
  bool failed = false;  // an error ended the decode; no further row is read
  std::uint64_t bytes = 0;
};

namespace {

// The first bytes of the file, as the decoder is chosen by them when the file is not read whole.
constexpr std::size_t kPrefixBytes = 64;

// Whether the decoder CreateBitmapFromFile picks for these first bytes is the JPEG file decoder.
bool ChoosesJpeg(const std::uint8_t* prefix, std::size_t size) {
  for (const CodecTableEntry& entry : CodecTable()) {
    if (entry.recognise(prefix, size)) return entry.decode_file == DecodeJpegFile;
  }
  return false;
}

// The header and the start of the decode, as DecodeJpegFile sets them. Holds no object with a
// destructor, so a jump back from libjpeg skips nothing. True when the rows can be read.
bool Start(jpeg_decompress_struct* cinfo, JpegErrorManager* errors,
           jpeg_progress_mgr* progress, FileSource* source, std::uint64_t bytes, ImageMetadata* metadata) {
  if (setjmp(errors->jump)) return false;
  jpeg_create_decompress(cinfo);
  cinfo->mem->max_memory_to_use = kMaxWorkMemory;
  progress->progress_monitor = OnProgress;
  cinfo->progress = progress;
  InstallFileSource(cinfo, source);
  SaveMetadataMarkers(cinfo);
  if (jpeg_read_header(cinfo, TRUE) != JPEG_HEADER_OK) return false;
  // Greyscale and CMYK files are decoded whole: they come out as other pixel formats.
  if (cinfo->jpeg_color_space == JCS_GRAYSCALE || cinfo->jpeg_color_space == JCS_CMYK ||
      cinfo->jpeg_color_space == JCS_YCCK)
    return false;
  cinfo->out_color_space = JCS_EXT_BGR;
  if (!FitsDecodeBudget(cinfo->image_width, cinfo->image_height, kPixelFormat24bppRGB)) return false;
  if (!BytesCanHoldBlocks(*cinfo, bytes)) return false;
  ReadJpegMetadata(*cinfo, metadata);
  // A turned picture is turned after a whole decode.
  if (metadata->orientation >= 2 && metadata->orientation <= 8) return false;
  jpeg_start_decompress(cinfo);
  return cinfo->output_width == cinfo->image_width && cinfo->output_height == cinfo->image_height &&
         cinfo->output_components == 3;
}

// Reads `count` rows; false when libjpeg fails or a row does not come.
bool Read(jpeg_decompress_struct* cinfo, JpegErrorManager* errors, std::uint8_t* const* rows, int count) {
  if (setjmp(errors->jump)) return false;
  for (int i = 0; i < count; ++i) {
    JSAMPROW row = rows[i];
    // The file source never suspends, so every call delivers a row; guard anyway.
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
  }
  return true;
}

}  // namespace

JpegRowReader::JpegRowReader() = default;
JpegRowReader::~JpegRowReader() = default;

Status JpegRowReader::Open(const char* path) {
  if (path == nullptr || state_) return Status::InvalidParameter;
  if (*path == '\0') return Status::FileNotFound;
  try {
    state_ = std::make_unique<State>();
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  State& s = *state_;
  s.source.fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (s.source.fd < 0) return OpenStatus(errno);
  struct stat info {};
  if (::fstat(s.source.fd, &info) != 0) return Status::Win32Error;
  if (!S_ISREG(info.st_mode) || info.st_size <= 0) return Status::UnknownImageFormat;
  if (static_cast<std::uint64_t>(info.st_size) > kMaxFileBytes) return Status::OutOfMemory;
  std::uint8_t prefix[kPrefixBytes];
  ssize_t prefix_size;
  do {
    prefix_size = ::pread(s.source.fd, prefix, sizeof prefix, 0);
  } while (prefix_size < 0 && errno == EINTR);
  if (prefix_size < 0) return Status::Win32Error;
  if (!ChoosesJpeg(prefix, static_cast<std::size_t>(prefix_size))) return Status::UnknownImageFormat;

  s.bytes = static_cast<std::uint64_t>(info.st_size);
  s.source.remaining = s.bytes;
  std::memset(&s.cinfo, 0, sizeof s.cinfo);
  s.cinfo.err = InstallJpegErrorManager(&s.errors);
  s.created = true;  // jpeg_destroy_decompress is safe on a zeroed object
  bool started = false;
  try {
    started = Start(&s.cinfo, &s.errors, &s.progress, &s.source, s.bytes, &metadata_);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
  if (s.source.read_failed) return Status::Win32Error;
  if (!started) {
    s.failed = true;
    return Status::GenericError;
  }
  return Status::Ok;
}

int JpegRowReader::Width() const { return state_ ? static_cast<int>(state_->cinfo.output_width) : 0; }
int JpegRowReader::Height() const { return state_ ? static_cast<int>(state_->cinfo.output_height) : 0; }

const ImageMetadata& JpegRowReader::Metadata() const { return metadata_; }

Status JpegRowReader::ReadRows(std::uint8_t* const* rows, int count) {
  if (!state_ || state_->failed || rows == nullptr || count < 0) return Status::InvalidParameter;
  State& s = *state_;
  if (static_cast<std::uint64_t>(s.cinfo.output_scanline) + static_cast<std::uint64_t>(count) > s.cinfo.output_height)
    return Status::InvalidParameter;
  bool read = false;
  try {
    read = Read(&s.cinfo, &s.errors, rows, count);
  } catch (const std::bad_alloc&) {
    s.failed = true;
    return Status::OutOfMemory;
  }
  if (s.source.read_failed) {
    s.failed = true;
    return Status::Win32Error;
  }
  if (!read) {
    s.failed = true;
    return Status::GenericError;
  }
  return Status::Ok;
}

}  // namespace codec
