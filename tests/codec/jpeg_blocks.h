// What libjpeg reads back from a JPEG file for the tests: every block that holds pixels, per
// component with its sampling and quantisation table, the coding (progressive, restart
// interval, scans) and the markers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include <jpeglib.h>

namespace codeclibs_test {

// What libjpeg reads back from a file: the blocks that hold pixels, the layout and the coding.
struct Coefficients {
  struct Plane {
    int h = 0, v = 0;
    JDIMENSION across = 0, down = 0;
    std::vector<std::array<JCOEF, DCTSIZE2>> blocks;  // across x down, row by row
    std::array<UINT16, DCTSIZE2> table{};
    const JCOEF* At(JDIMENSION x, JDIMENSION y) const { return blocks[std::size_t{y} * across + x].data(); }
  };
  std::vector<Plane> planes;
  bool progressive = false;
  unsigned restart_interval = 0;
  int scans = 0;
  bool jfif = false;
  std::vector<std::pair<int, std::vector<std::uint8_t>>> markers;  // APPn and COM, in order
};

inline Coefficients ReadBack(const std::vector<std::uint8_t>& bytes) {
  Coefficients out;
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  for (int m = 0; m < 16; ++m) jpeg_save_markers(&cinfo, JPEG_APP0 + m, 0xFFFF);
  jpeg_save_markers(&cinfo, JPEG_COM, 0xFFFF);
  jpeg_read_header(&cinfo, TRUE);
  for (const jpeg_marker_struct* m = cinfo.marker_list; m != nullptr; m = m->next)
    out.markers.emplace_back(m->marker, std::vector<std::uint8_t>(m->data, m->data + m->data_length));
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&cinfo);
  out.progressive = cinfo.progressive_mode;
  out.restart_interval = cinfo.restart_interval;
  out.scans = cinfo.input_scan_number;
  out.jfif = cinfo.saw_JFIF_marker;
  for (int ci = 0; ci < cinfo.num_components; ++ci) {
    const jpeg_component_info& component = cinfo.comp_info[ci];
    Coefficients::Plane plane;
    plane.h = component.h_samp_factor;
    plane.v = component.v_samp_factor;
    plane.across = component.width_in_blocks;
    plane.down = component.height_in_blocks;
    std::memcpy(plane.table.data(), component.quant_table->quantval, sizeof plane.table);
    for (JDIMENSION y = 0; y < plane.down; ++y) {
      JBLOCKROW row = cinfo.mem->access_virt_barray(reinterpret_cast<j_common_ptr>(&cinfo), arrays[ci], y, 1, FALSE)[0];
      for (JDIMENSION x = 0; x < plane.across; ++x) {
        plane.blocks.emplace_back();
        std::memcpy(plane.blocks.back().data(), row[x], sizeof(JBLOCK));
      }
    }
    out.planes.push_back(std::move(plane));
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return out;
}

}  // namespace codeclibs_test
