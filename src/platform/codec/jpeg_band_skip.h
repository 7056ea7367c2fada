// For a check-only decode of a progressive, Huffman-coded JPEG file: the AC scans (the bands of
// coefficients 1 to 63, first passes and refinements alike) are passed over instead of
// Huffman-decoded, while everything that can make the file fail still runs in libjpeg.
//
// Why the answer stays the decoder's: decoding an AC band cannot fail — a bad code or data that
// ends early is a warning and leaves zeros — and where such a scan ends does not depend on its
// data. libjpeg's entropy decoder stops at the first marker of the scan's bytes, or before it
// when the blocks are done, and then its marker reader skips on to that same marker; restart
// markers are read after fixed counts of blocks. So the skip leaves the whole band to the marker
// reader and reads each restart marker after the same count of blocks as the decoder would. The
// scan headers and their progression checks, the Huffman tables, the DC scans (whose
// coefficient range check can fail), every marker and every read of the file go through
// libjpeg as before. (A baseline file codes each block's DC value and its band together, so
// there is nothing to pass over; an arithmetic-coded file is left to libjpeg too.) Internal to
// the codec layer.
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace codec {

struct BandSkip {
  void (*monitor)(j_common_ptr) = nullptr;         // the progress monitor it stands in front of
  void (*start_pass)(j_decompress_ptr) = nullptr;  // libjpeg's own set-up of each scan
  unsigned restarts_to_go = 0;                     // blocks left before the next restart marker
  bool taken_over = false;
};

// Arranges for `cinfo` (header read, progress monitor installed, jpeg_start_decompress not yet
// called) to pass over its AC scans, when it is a progressive Huffman-coded file; otherwise
// does nothing. The entropy decoder only exists once jpeg_start_decompress has set the first
// scan up, so the takeover happens in the progress monitor, which libjpeg first calls after that
// and before any of the scan's data is read. `skip` must outlive the decompression;
// `cinfo->client_data` is taken for it.
void InstallBandSkip(j_decompress_ptr cinfo, BandSkip* skip);

}  // namespace codec
