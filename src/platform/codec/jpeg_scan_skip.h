// For a check-only decode of a Huffman-coded JPEG file: the coded data of its scans is passed
// over instead of decoded — all of it in a sequential file, the AC bands (coefficients 1 to 63,
// first passes and refinements alike) in a progressive one — while everything that can make the
// file fail still runs in libjpeg.
//
// Why the answer stays the decoder's: decoding that data cannot fail — a bad code or data that
// ends early is a warning and leaves zeros — and where a scan's data ends does not depend on
// what it holds. libjpeg's entropy decoder stops at the first marker of the scan's bytes, or
// before it when the blocks are done, and then its marker reader skips on to that same marker;
// restart markers are read after fixed counts of blocks. So the skip leaves the data to the
// marker reader and reads each restart marker after the same count of blocks as the decoder
// would. The headers of the frame and of every scan, the Huffman tables, a progressive file's
// DC scans (whose coefficient range check can fail), every marker and the reads of the file go
// through libjpeg as before. An arithmetic-coded file is left to libjpeg whole.
//
// The one difference: a one-scan file's data after its last restart marker (all of it, without
// restart markers) is read by the decoder but not by the skip, as nothing follows that the
// check needs, so a read error there fails only the decode. Internal to the codec layer.
#pragma once

#include <cstdio>

#include <jpeglib.h>

namespace codec {

struct ScanSkip {
  void (*monitor)(j_common_ptr) = nullptr;         // the progress monitor it stands in front of
  void (*start_pass)(j_decompress_ptr) = nullptr;  // libjpeg's own set-up of each scan
  unsigned restarts_to_go = 0;                     // blocks left before the next restart marker
  bool taken_over = false;
};

// Arranges for `cinfo` (header read, progress monitor installed, jpeg_start_decompress not yet
// called) to pass over the coded data of its scans, when it is Huffman-coded; otherwise does
// nothing. The entropy decoder exists only once jpeg_start_decompress has set the first scan
// up, so the takeover happens in the progress monitor, which libjpeg first calls after that and
// before any of the scan's data is decoded (in the loop that reads a file of several scans, or
// in the first jpeg_read_scanlines). `skip` must outlive the decompression;
// `cinfo->client_data` is taken for it.
void InstallScanSkip(j_decompress_ptr cinfo, ScanSkip* skip);

}  // namespace codec
