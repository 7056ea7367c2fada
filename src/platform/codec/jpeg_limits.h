// The bounds every reading of a JPEG file keeps, so that a hostile file costs no more than its
// bytes warrant, and the sampling libjpeg's upsampler takes. Internal to the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

namespace codec {

// A progressive file can hold any number of scans, each one a pass over the whole coefficient
// buffer; a hostile file with thousands of tiny scans would take minutes.
inline constexpr int kMaxScans = 500;
// libjpeg's own working memory (the coefficient buffer of a progressive file is the large part).
inline constexpr long kMaxWorkMemory = 1L << 30;

// Ends the decompression with an error (through the error manager) once `cinfo` reads past
// kMaxScans scans; a progress monitor calls it.
void LimitScans(j_decompress_ptr cinfo);
// A progress monitor that does only that.
void OnProgress(j_common_ptr common);

// Whether `bytes` of file can hold a Huffman-coded picture of this frame: every block of a
// component that a scan codes costs at least one bit (a DC code, or a DC refinement bit), and
// every pixel lies in a block of each component, so even a file that codes a single component
// spends a bit on each of that component's blocks. An arithmetic-coded file has no such bound.
bool BytesCanHoldBlocks(const jpeg_decompress_struct& cinfo, std::uint64_t bytes);

// Whether libjpeg's upsampler takes every colour component of `cinfo` as it is: each
// component's sampling must divide the largest in both directions, or a full decode stops at
// the start.
bool SamplingIsWhole(const jpeg_decompress_struct& cinfo);

}  // namespace codec
