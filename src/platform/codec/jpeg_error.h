// The libjpeg error manager of the JPEG decoder and encoder: errors jump back to the caller's
// setjmp point instead of ending the process, and warnings are counted, never printed.
// Internal to the codec layer.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace codec {

struct JpegErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf jump;
  int warnings = 0;
};

// Installs the manager on `cinfo`'s common fields (before jpeg_create_*).
inline jpeg_error_mgr* InstallJpegErrorManager(JpegErrorManager* manager) {
  jpeg_std_error(&manager->pub);
  manager->pub.error_exit = [](j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrorManager*>(cinfo->err)->jump, 1);
  };
  manager->pub.emit_message = [](j_common_ptr cinfo, int level) {
    if (level < 0) ++reinterpret_cast<JpegErrorManager*>(cinfo->err)->warnings;
  };
  manager->pub.output_message = [](j_common_ptr) {};
  return &manager->pub;
}

}  // namespace codec
