/*
 * Collects a coded JPEG in a vector by way of a fixed buffer, and prepares compressor parameters
 * and coefficient arrays for the upright picture. libjpeg drives the destination callbacks: the
 * vector is emptied at the start, each full buffer is appended, and the remainder follows at the
 * end. Sampling factors must be set on the compressor before arrays are requested, because the
 * array sizes are worked out from them.
 */
#include "platform/codec/jpeg_coefficients_state.h"

#include <algorithm>
#include <new>
#include <utility>

#include <jerror.h>

namespace codec {
namespace {

void InitDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // Clearing keeps the vector's capacity, so room reserved by the caller still serves.
  destination->out->clear();
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = sizeof destination->buffer;
}

// Appends the buffer's first `count` bytes; false when there is no memory for them.
bool Append(VectorDestination* destination, std::size_t count) {
  // The exception ends here, so it never unwinds through libjpeg's frames; the callers raise the
  // libjpeg error once the handler is left.
  try {
    destination->out->insert(destination->out->end(), destination->buffer, destination->buffer + count);
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

boolean EmptyBuffer(j_compress_ptr cinfo) {
  // The whole buffer counts as full here, whatever free_in_buffer says, as libjpeg's contract for
  // this callback demands.
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  if (!Append(destination, sizeof destination->buffer)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  destination->pub.next_output_byte = destination->buffer;
  destination->pub.free_in_buffer = sizeof destination->buffer;
  return TRUE;
}

void TermDestination(j_compress_ptr cinfo) {
  auto* destination = reinterpret_cast<VectorDestination*>(cinfo->dest);
  // Only the used part is written: with 16000 of the 16384 bytes free, 384 are appended.
  if (!Append(destination, sizeof destination->buffer - destination->pub.free_in_buffer))
    ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

}  // namespace

void InstallVectorDestination(jpeg_compress_struct* cinfo, VectorDestination* destination) {
  destination->pub.init_destination = InitDestination;
  destination->pub.empty_output_buffer = EmptyBuffer;
  destination->pub.term_destination = TermDestination;
  cinfo->dest = &destination->pub;
}

void CopyUprightParameters(const JpegCoefficients::State& state, jpeg_compress_struct* cinfo) {
  // libjpeg takes the source as not const, but only reads it.
  jpeg_copy_critical_parameters(const_cast<j_decompress_ptr>(&state.source), cinfo);
  // Mirroring alone changes neither sides, sampling nor tables.
  if (!state.turn.transpose) return;
  std::swap(cinfo->image_width, cinfo->image_height);
  bool transposed[NUM_QUANT_TBLS] = {};
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    jpeg_component_info& component = cinfo->comp_info[ci];
    std::swap(component.h_samp_factor, component.v_samp_factor);
    const int t = component.quant_tbl_no;
    // Components may share a table, and a second transposition would undo the first, so each slot
    // is turned once.
    if (t >= 0 && t < NUM_QUANT_TBLS && cinfo->quant_tbl_ptrs[t] != nullptr && !transposed[t]) {
      TransposeTable(cinfo->quant_tbl_ptrs[t]);
      transposed[t] = true;
    }
  }
}

void RequestArrays(jpeg_compress_struct* cinfo, JDIMENSION width, JDIMENSION height, jvirt_barray_ptr** arrays) {
  // Taken from the components because libjpeg sets the compressor's own maxima only when
  // compression starts.
  int max_h = 1, max_v = 1;
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    max_h = std::max(max_h, cinfo->comp_info[ci].h_samp_factor);
    max_v = std::max(max_v, cinfo->comp_info[ci].v_samp_factor);
  }
  const auto common = reinterpret_cast<j_common_ptr>(cinfo);
  const std::size_t components = static_cast<std::size_t>(cinfo->num_components);
  *arrays = static_cast<jvirt_barray_ptr*>(
      (*cinfo->mem->alloc_small)(common, JPOOL_IMAGE, sizeof(jvirt_barray_ptr) * components));
  for (int ci = 0; ci < cinfo->num_components; ++ci) {
    const jpeg_component_info& component = cinfo->comp_info[ci];
    const auto h = static_cast<JDIMENSION>(component.h_samp_factor);
    const auto v = static_cast<JDIMENSION>(component.v_samp_factor);
    // For a width of 100 and a largest factor of 2, factor 2 needs 13 blocks, rounded up to 14;
    // factor 1 needs 7.
    const JDIMENSION across = RoundUp(BlocksFor(width, component.h_samp_factor, max_h), h);
    const JDIMENSION down = RoundUp(BlocksFor(height, component.v_samp_factor, max_v), v);
    (*arrays)[ci] = (*cinfo->mem->request_virt_barray)(common, JPOOL_IMAGE, TRUE, across, down, v);
  }
}

void FillPlane(j_common_ptr cinfo, jvirt_barray_ptr array, JDIMENSION across, JDIMENSION down, BlockPlane* plane) {
  plane->across = across;
  // Sized before the first access, so the vector does not allocate between libjpeg calls that may
  // jump.
  plane->rows.assign(down, nullptr);
  for (JDIMENSION row = 0; row < down; ++row)
    plane->rows[row] = (*cinfo->mem->access_virt_barray)(cinfo, array, row, 1, TRUE)[0];
}

}  // namespace codec
