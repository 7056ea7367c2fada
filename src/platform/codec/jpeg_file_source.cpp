/*
 * Feeds libjpeg's decompressor from a file descriptor through the single buffer inside FileSource.
 * InstallFileSource wires the callbacks and leaves that buffer empty, so libjpeg's first demand
 * for data calls FillInputBuffer, which SkipInputData also uses to move past unwanted bytes. The
 * descriptor is neither opened nor closed here.
 */
#include "platform/codec/jpeg_file_source.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <jerror.h>

namespace codec {
namespace {

void InitSource(j_decompress_ptr) {}

boolean FillInputBuffer(j_decompress_ptr cinfo) {
  auto* source = reinterpret_cast<FileSource*>(cinfo->src);
  const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof source->buffer, source->remaining));
  ssize_t got;
  do {
    got = want == 0 ? 0 : ::read(source->fd, source->buffer, want);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Set before ERREXIT, which does not return.
    source->read_failed = true;
    ERREXIT(cinfo, JERR_FILE_READ);
  }
  source->remaining -= static_cast<std::uint64_t>(got);
  if (got == 0) {
    WARNMS(cinfo, JWRN_JPEG_EOF);
    source->buffer[0] = 0xFF;
    source->buffer[1] = JPEG_EOI;
    got = 2;
  }
  source->pub.next_input_byte = source->buffer;
  source->pub.bytes_in_buffer = static_cast<std::size_t>(got);
  return TRUE;
}

void SkipInputData(j_decompress_ptr cinfo, long count) {
  if (count <= 0) return;
  jpeg_source_mgr* source = cinfo->src;
  // With 30 bytes buffered, skipping 100 drops those 30, refills and takes 70 from the new data.
  // An exact fit leaves the buffer empty, and the next demand refills it.
  while (count > static_cast<long>(source->bytes_in_buffer)) {
    count -= static_cast<long>(source->bytes_in_buffer);
    FillInputBuffer(cinfo);  // never suspends: it delivers bytes or an end marker
  }
  source->next_input_byte += count;
  source->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void TermSource(j_decompress_ptr) {}

}  // namespace

void InstallFileSource(jpeg_decompress_struct* cinfo, FileSource* source) {
  source->pub.init_source = InitSource;
  source->pub.fill_input_buffer = FillInputBuffer;
  source->pub.skip_input_data = SkipInputData;
  source->pub.resync_to_restart = jpeg_resync_to_restart;
  source->pub.term_source = TermSource;
  source->pub.bytes_in_buffer = 0;
  source->pub.next_input_byte = nullptr;
  cinfo->src = &source->pub;
}

}  // namespace codec
