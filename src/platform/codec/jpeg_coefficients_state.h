// What a JpegCoefficients holds, and the pieces its operations share: libjpeg's decompressor
// over the source file with its coefficient arrays, the upright picture's geometry, and a
// libjpeg destination that collects a coded file in memory. Internal to the codec layer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/codec/jpeg_block_turn.h"
#include "platform/codec/jpeg_coefficients.h"
#include "platform/codec/jpeg_error.h"
#include "platform/codec/jpeg_file_source.h"

namespace codec {

// One colour component of the upright picture.
struct JpegPlane {
  int h = 1, v = 1;                     // sampling factors
  JDIMENSION width_in_blocks = 0;       // blocks that hold pixels of the picture
  JDIMENSION height_in_blocks = 0;
  BlockPlane blocks;                    // every block, MCU-rounded
};

struct JpegCoefficients::State {
  State() = default;
  State(const State&) = delete;
  State& operator=(const State&) = delete;
  ~State();

  int fd = -1;
  std::unique_ptr<FileSource> file;
  std::uint64_t file_bytes = 0;
  JpegErrorManager errors;
  jpeg_progress_mgr progress{};
  jpeg_decompress_struct source{};
  bool created = false;

  // From the header.
  int orientation = 1;
  JpegTurn turn;
  int width = 0, height = 0;            // upright
  int max_h = 1, max_v = 1;             // upright
  JpegObstacle obstacle = JpegObstacle::kNone;
  ImageMetadata metadata;
  // The quantisation tables as the header defined them; a file that defines them again later is
  // not taken (its blocks could be coded with either).
  std::array<std::array<UINT16, DCTSIZE2>, NUM_QUANT_TBLS> header_tables{};
  std::array<bool, NUM_QUANT_TBLS> header_has{};

  // From ReadBlocks.
  bool read = false;
  jvirt_barray_ptr* stored_arrays = nullptr;
  std::vector<jvirt_barray_ptr> upright_arrays;  // only for a picture turned upright
  std::vector<BlockPlane> stored;                // the file's own blocks
  std::vector<JpegPlane> planes;                 // upright
  std::vector<jpeg_scan_info> scans;             // the file's scans, in order
  int scans_seen = 0;
  std::uint64_t replaced = 0;

  jvirt_barray_ptr* UprightArrays() { return turn.Any() ? upright_arrays.data() : stored_arrays; }
  // MCU size of the stored picture in pixels.
  int StoredMcuWidth() const { return DCTSIZE * source.max_h_samp_factor; }
  int StoredMcuHeight() const { return DCTSIZE * source.max_v_samp_factor; }
};

// A libjpeg destination that appends the coded file to a vector. Running out of memory is a
// libjpeg error (JERR_OUT_OF_MEMORY).
struct VectorDestination {
  jpeg_destination_mgr pub;
  std::vector<std::uint8_t>* out = nullptr;
  JOCTET buffer[1 << 14];
};
// Makes `destination` (out set) the destination of `cinfo`.
void InstallVectorDestination(jpeg_compress_struct* cinfo, VectorDestination* destination);

// Sets `cinfo` (created, nothing else set) up with the critical parameters of `state`'s source
// as jpeg_copy_critical_parameters copies them, for the upright picture: sides, sampling factors
// and quantisation tables exchanged when the turn transposes. The picture's size is then that of
// the upright picture. libjpeg errors go through `cinfo`'s error manager.
void CopyUprightParameters(const JpegCoefficients::State& state, jpeg_compress_struct* cinfo);

// Requests, on `cinfo` (before jpeg_write_coefficients), zeroed coefficient arrays for a picture
// of `width` x `height` pixels with `cinfo`'s sampling, MCU-rounded as libjpeg's own are, into
// *arrays (one per component, allocated from `cinfo`'s pool).
void RequestArrays(jpeg_compress_struct* cinfo, JDIMENSION width, JDIMENSION height, jvirt_barray_ptr** arrays);

// Makes *plane the rows of one component of realised coefficient arrays: every row, writable
// (rows are taken in order from the first, as libjpeg's arrays require of a writer). The rows
// stay where they are as long as the arrays live, since libjpeg holds them all in memory.
void FillPlane(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION across, JDIMENSION down, BlockPlane* plane);

// What a libjpeg error that ended an operation stands for: OutOfMemory or GenericError.
inline Status JpegErrorStatus(const JpegErrorManager& errors) {
  return errors.pub.msg_code == JERR_OUT_OF_MEMORY ? Status::OutOfMemory : Status::GenericError;
}

// Rounds `value` up to a multiple of `step`.
inline JDIMENSION RoundUp(JDIMENSION value, JDIMENSION step) { return (value + step - 1) / step * step; }
// Blocks a component with sampling `factor` of the largest `max` needs for `pixels` pixels.
inline JDIMENSION BlocksFor(JDIMENSION pixels, int factor, int max) {
  const JDIMENSION per = static_cast<JDIMENSION>(DCTSIZE * max);
  return (pixels * static_cast<JDIMENSION>(factor) + per - 1) / per;
}

}  // namespace codec
