#include "platform/codec/jpeg_band_skip.h"

#include <jpegint.h>

namespace codec {
namespace {

BandSkip* SkipOf(j_decompress_ptr cinfo) { return static_cast<BandSkip*>(cinfo->client_data); }

// Stands for libjpeg's decoding of one block of an AC band: no data is read, but at the end of
// each restart interval the restart marker is read (and, when it is not the one due, resynced)
// exactly where the decoder would read it. Never suspends: the sources never do.
boolean PassOverBlock(j_decompress_ptr cinfo, JBLOCKROW*) {
  if (cinfo->restart_interval != 0) {
    BandSkip* skip = SkipOf(cinfo);
    if (skip->restarts_to_go == 0) {
      if (!(*cinfo->marker->read_restart_marker)(cinfo)) return FALSE;
      skip->restarts_to_go = cinfo->restart_interval;
    }
    --skip->restarts_to_go;
  }
  return TRUE;
}

// After libjpeg has set the current scan up (and checked it), an AC band is passed over.
void TakeBandOver(j_decompress_ptr cinfo) {
  if (cinfo->Ss == 0) return;  // a DC scan: decoded by libjpeg
  cinfo->entropy->decode_mcu = PassOverBlock;
  SkipOf(cinfo)->restarts_to_go = cinfo->restart_interval;
}

void StartPass(j_decompress_ptr cinfo) {
  SkipOf(cinfo)->start_pass(cinfo);
  TakeBandOver(cinfo);
}

void Monitor(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  BandSkip* skip = SkipOf(cinfo);
  skip->monitor(common);
  if (skip->taken_over || cinfo->entropy == nullptr) return;
  skip->taken_over = true;
  skip->start_pass = cinfo->entropy->start_pass;
  cinfo->entropy->start_pass = StartPass;
  TakeBandOver(cinfo);  // the first scan is already set up
}

}  // namespace

void InstallBandSkip(j_decompress_ptr cinfo, BandSkip* skip) {
  if (!cinfo->progressive_mode || cinfo->arith_code || cinfo->progress == nullptr) return;
  cinfo->client_data = skip;
  skip->monitor = cinfo->progress->progress_monitor;
  cinfo->progress->progress_monitor = Monitor;
}

}  // namespace codec
