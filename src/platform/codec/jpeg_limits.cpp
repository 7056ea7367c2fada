/*
 * Stops a decode that runs into too many scans, and judges from a parsed header whether the file's
 * bytes can cover its blocks and whether its sampling factors divide evenly.
 */
#include "platform/codec/jpeg_limits.h"

#include <algorithm>

#include <jerror.h>

namespace codec {

void LimitScans(j_decompress_ptr cinfo) {
  if (cinfo->input_scan_number > kMaxScans) {
    // Scan 501 is the first refused; with JpegErrorManager installed, error_exit jumps to the
    // setjmp point and does not return.
    cinfo->err->msg_code = JERR_BAD_SCAN_SCRIPT;
    cinfo->err->error_exit(reinterpret_cast<j_common_ptr>(cinfo));
  }
}

void OnProgress(j_common_ptr common) { LimitScans(reinterpret_cast<j_decompress_ptr>(common)); }

bool BytesCanHoldBlocks(const jpeg_decompress_struct& cinfo, std::uint64_t bytes) {
  if (cinfo.arith_code) return true;
  std::uint64_t fewest = ~std::uint64_t{0};
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& component = cinfo.comp_info[ci];
    fewest = std::min(fewest, std::uint64_t{component.width_in_blocks} * component.height_in_blocks);
  }
  // One bit per block: 8000x8000 pixels in one component make 1000x1000 blocks, so at least 125000
  // bytes.
  return fewest / 8 <= bytes;
}

bool SamplingIsWhole(const jpeg_decompress_struct& cinfo) {
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& component = cinfo.comp_info[ci];
    // Keeps a zero divisor out of the remainders below.
    if (component.h_samp_factor <= 0 || component.v_samp_factor <= 0) return false;
    if (cinfo.max_h_samp_factor % component.h_samp_factor != 0 ||
        cinfo.max_v_samp_factor % component.v_samp_factor != 0)
      return false;
  }
  return true;
}

}  // namespace codec
