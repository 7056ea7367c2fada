#include "platform/codec/jpeg_scan_skip.h"

#include <jpegint.h>

namespace codec {
namespace {

ScanSkip* SkipOf(j_decompress_ptr cinfo) { return static_cast<ScanSkip*>(cinfo->client_data); }

// Stands for libjpeg's decoding of one MCU: no data is read, but at the end of each restart
// interval the restart marker is read (and, when it is not the one due, resynced) exactly where
// the decoder would read it. Never suspends: the sources never do.
boolean PassOverMcu(j_decompress_ptr cinfo, JBLOCKROW*) {
  if (cinfo->restart_interval != 0) {
    ScanSkip* skip = SkipOf(cinfo);
    if (skip->restarts_to_go == 0) {
      if (!(*cinfo->marker->read_restart_marker)(cinfo)) return FALSE;
      skip->restarts_to_go = cinfo->restart_interval;
    }
    --skip->restarts_to_go;
  }
  return TRUE;
}

// After libjpeg has set the current scan up (and checked it), its data is passed over, unless
// it is a progressive file's DC scan.
void TakeScanOver(j_decompress_ptr cinfo) {
  if (cinfo->progressive_mode && cinfo->Ss == 0) return;
  cinfo->entropy->decode_mcu = PassOverMcu;
  SkipOf(cinfo)->restarts_to_go = cinfo->restart_interval;
}

void StartPass(j_decompress_ptr cinfo) {
  SkipOf(cinfo)->start_pass(cinfo);
  TakeScanOver(cinfo);
}

void Monitor(j_common_ptr common) {
  auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
  ScanSkip* skip = SkipOf(cinfo);
  skip->monitor(common);
  if (skip->taken_over || cinfo->entropy == nullptr) return;
  skip->taken_over = true;
  skip->start_pass = cinfo->entropy->start_pass;
  cinfo->entropy->start_pass = StartPass;
  TakeScanOver(cinfo);  // the first scan is already set up
}

}  // namespace

void InstallScanSkip(j_decompress_ptr cinfo, ScanSkip* skip) {
  if (cinfo->arith_code || cinfo->progress == nullptr) return;
  cinfo->client_data = skip;
  skip->monitor = cinfo->progress->progress_monitor;
  cinfo->progress->progress_monitor = Monitor;
}

}  // namespace codec
