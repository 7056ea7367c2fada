// A libjpeg source that reads an open file as the decoder asks for it, so that the compressed
// bytes are never held whole beside the picture (for a large progressive file, libjpeg's own
// coefficient buffer and the picture are memory enough). It ends as libjpeg's memory source
// ends a short buffer: a warning and an inserted end-of-image marker. A failing read is an error
// (JERR_FILE_READ), marked in read_failed. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace codec {

struct FileSource {
  jpeg_source_mgr pub;
  int fd = -1;
  std::uint64_t remaining = 0;  // bytes still to read, at most: the file's size when it was opened
  bool read_failed = false;
  JOCTET buffer[1 << 16];
};

// Makes `source` (fd and remaining set) the source of `cinfo`, reading from fd's current position.
void InstallFileSource(jpeg_decompress_struct* cinfo, FileSource* source);

}  // namespace codec
