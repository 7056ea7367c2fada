/*
 * Moves metadata between libjpeg's marker and header structures and ImageMetadata, in both
 * directions. On reading, the markers must be requested before the header is parsed;
 * ReadJpegMetadata then collects them first, because the orientation and the fallback resolution
 * are taken from the EXIF block found there. On writing, the JFIF fields are set before
 * compression starts and the markers go out right after it, ahead of the first row. Both
 * directions share the same prefixes and chunk layout, so a change to one must be matched in the
 * other.
 */
#include "platform/codec/jpeg_markers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/codec/metadata_exif.h"

namespace codec {
namespace {

constexpr char kExifPrefix[] = "Exif\0";                            // 6 bytes with the terminator
constexpr char kXmpPrefix[] = "http://ns.adobe.com/xap/1.0/";       // 29 bytes with the terminator
constexpr char kIccPrefix[] = "ICC_PROFILE";                        // 12 bytes, then seq and count
constexpr std::size_t kExifPrefixBytes = 6;
// sizeof counts the terminating zero, which is part of the signature in the file; the same holds
// for the ICC prefix.
constexpr std::size_t kXmpPrefixBytes = sizeof(kXmpPrefix);
constexpr std::size_t kIccHeaderBytes = sizeof(kIccPrefix) + 2;

// libjpeg's standard luminance table, in natural order, that jpeg_set_quality scales.
constexpr unsigned kStdLuminance[64] = {
    16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};

// The length test comes first so that memcmp stays inside the saved bytes; it also lets
// ReadMarkers skip the prefix without passing the end of the data.
bool HasPrefix(const jpeg_marker_struct* marker, const char* prefix, std::size_t length) {
  return marker->data_length >= length && std::memcmp(marker->data, prefix, length) == 0;
}

constexpr std::size_t kMaxMarkerPayload = 65533;  // a marker's 16-bit length counts itself
// 65533 less the 14 header bytes leaves 65519 profile bytes per chunk.
constexpr std::size_t kIccChunkPayload = kMaxMarkerPayload - kIccHeaderBytes;

// The marker is assembled in the caller's scratch vector, not a local one: a libjpeg error jumps
// out of this frame, and a local vector's destructor would be skipped. Callers check that prefix
// and body fit one marker.
void WriteMarker(jpeg_compress_struct* cinfo, int code, const char* prefix, std::size_t prefix_bytes,
                 const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>* scratch) {
  scratch->assign(prefix, prefix + prefix_bytes);
  scratch->insert(scratch->end(), body.begin(), body.end());
  jpeg_write_marker(cinfo, code, scratch->data(), static_cast<unsigned>(scratch->size()));
}

}  // namespace

void SaveMetadataMarkers(jpeg_decompress_struct* cinfo) {
  // The limit 0xFFFF is above any marker's payload, so markers are kept whole and not truncated.
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(cinfo, JPEG_APP0 + 2, 0xFFFF);
}

int EstimateQuality(const JQUANT_TBL* table) {
  int best = 0;
  unsigned long best_error = ~0UL;
  for (int q = 1; q <= 100; ++q) {
    // libjpeg's own quality-to-percentage rule: 25 gives 200, 75 gives 50, 100 gives 0.
    const unsigned long scale = q < 50 ? 5000 / q : 200 - 2 * q;
    unsigned long error = 0;
    for (int i = 0; i < 64; ++i) {
      unsigned long v = (kStdLuminance[i] * scale + 50) / 100;
      // Same clamp as a baseline table gets. At quality 92 the scale is 16, so the first entry 16
      // becomes (256 + 50) / 100 = 3; at 100 every entry would be 0 and is raised to 1.
      v = v < 1 ? 1 : (v > 255 ? 255 : v);
      const unsigned long have = table->quantval[i];
      error += have > v ? have - v : v - have;
    }
    if (error <= best_error) {  // ties go to the higher quality, which gives the same table
      best_error = error;
      best = q;
    }
  }
  return best;
}

void ReadMarkers(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata) {
  // Indexed by the sequence byte itself, 1 to 255, so slot 0 stays unused. The entries point into
  // cinfo's marker list and own nothing.
  const jpeg_marker_struct* icc_chunks[256] = {};
  int icc_count = 0;
  bool icc_damaged = false;
  for (const jpeg_marker_struct* m = cinfo.marker_list; m != nullptr; m = m->next) {
    // The empty() tests make the first block with content win; later EXIF or XMP markers are
    // ignored.
    if (m->marker == JPEG_APP0 + 1 && metadata->exif.empty() && HasPrefix(m, kExifPrefix, kExifPrefixBytes)) {
      metadata->exif.assign(m->data + kExifPrefixBytes, m->data + m->data_length);
    } else if (m->marker == JPEG_APP0 + 1 && metadata->xmp.empty() && HasPrefix(m, kXmpPrefix, kXmpPrefixBytes)) {
      metadata->xmp.assign(m->data + kXmpPrefixBytes, m->data + m->data_length);
    } else if (m->marker == JPEG_APP0 + 2 && HasPrefix(m, kIccPrefix, sizeof(kIccPrefix))) {
      // A marker of 12 or 13 bytes matches the prefix but lacks the sequence or count byte read
      // next.
      if (m->data_length < kIccHeaderBytes) { icc_damaged = true; continue; }
      const int seq = m->data[sizeof(kIccPrefix)];
      const int count = m->data[sizeof(kIccPrefix) + 1];
      // Chunks must agree on one count and each number may appear once. A single violation
      // discards the whole profile, since the right pieces could no longer be told apart.
      if (seq < 1 || count < 1 || seq > count || (icc_count != 0 && count != icc_count) || icc_chunks[seq]) {
        icc_damaged = true;
        continue;
      }
      icc_count = count;
      icc_chunks[seq] = m;
    }
  }
  if (icc_count == 0 || icc_damaged) return;
  // Gaps are looked for before anything is copied, so an incomplete profile leaves metadata->icc
  // untouched.
  for (int seq = 1; seq <= icc_count; ++seq) {
    if (icc_chunks[seq] == nullptr) return;
  }
  for (int seq = 1; seq <= icc_count; ++seq) {
    const jpeg_marker_struct* m = icc_chunks[seq];
    metadata->icc.insert(metadata->icc.end(), m->data + kIccHeaderBytes, m->data + m->data_length);
  }
}

void ReadResolution(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata) {
  // Unit 0 gives only a pixel aspect ratio, so it is not taken as a resolution. With unit 2, a
  // density of 118 becomes 299.72 dpi.
  if (cinfo.saw_JFIF_marker && (cinfo.density_unit == 1 || cinfo.density_unit == 2) && cinfo.X_density > 0 &&
      cinfo.Y_density > 0) {
    const double scale = cinfo.density_unit == 2 ? 2.54 : 1.0;  // 2: dots per centimetre
    metadata->dpi_x = cinfo.X_density * scale;
    metadata->dpi_y = cinfo.Y_density * scale;
  }
  FillResolutionFromExif(metadata);
}

void ReadJpegMetadata(const jpeg_decompress_struct& cinfo, ImageMetadata* metadata) {
  ReadMarkers(cinfo, metadata);
  // Orientation 1 means upright, the value for a picture without EXIF.
  metadata->orientation = metadata->exif.empty() ? 1 : ExifOrientation(metadata->exif.data(), metadata->exif.size());
  const int luma_table = cinfo.comp_info[0].quant_tbl_no;
  // The header may name a table slot that no marker has filled; jpeg_quality then keeps its
  // previous value.
  if (luma_table >= 0 && luma_table < NUM_QUANT_TBLS && cinfo.quant_tbl_ptrs[luma_table] != nullptr) {
    metadata->jpeg_quality = EstimateQuality(cinfo.quant_tbl_ptrs[luma_table]);
  }
  // The encoder reuses these factors, when they are 1 or 2, to keep the source's chroma
  // subsampling.
  metadata->jpeg_h_sampling = cinfo.comp_info[0].h_samp_factor;
  metadata->jpeg_v_sampling = cinfo.comp_info[0].v_samp_factor;
  metadata->lossy = true;
  ReadResolution(cinfo, metadata);
}

void SetJfifHeader(jpeg_compress_struct* cinfo, const ImageMetadata& metadata, bool has_exif) {
  // EXIF belongs first in the file, where a JFIF marker would otherwise stand; the resolution
  // then goes into EXIF, else into the JFIF header.
  if (has_exif) {
    cinfo->write_JFIF_header = FALSE;
  } else if (metadata.dpi_x > 0 && metadata.dpi_y > 0) {
    cinfo->density_unit = 1;  // dots per inch
    // Clamped before the cast to 16 bits: 70000 would otherwise wrap, and 0.3 would round to 0,
    // which ReadResolution does not accept.
    cinfo->X_density = static_cast<UINT16>(std::clamp(std::lround(metadata.dpi_x), 1L, 65535L));
    cinfo->Y_density = static_cast<UINT16>(std::clamp(std::lround(metadata.dpi_y), 1L, 65535L));
  }
}

void WriteMetadataMarkers(jpeg_compress_struct* cinfo, const ImageMetadata& metadata,
                          const std::vector<std::uint8_t>& exif, std::vector<std::uint8_t>* scratch) {
  if (!exif.empty() && exif.size() + kExifPrefixBytes <= kMaxMarkerPayload) {
    WriteMarker(cinfo, JPEG_APP0 + 1, kExifPrefix, kExifPrefixBytes, exif, scratch);
  }
  if (!metadata.xmp.empty() && metadata.xmp.size() + kXmpPrefixBytes <= kMaxMarkerPayload) {
    WriteMarker(cinfo, JPEG_APP0 + 1, kXmpPrefix, kXmpPrefixBytes, metadata.xmp, scratch);
  }
  // Rounds up: a 100000-byte profile takes two chunks, of 65519 and 34481 bytes, and an empty one
  // takes none.
  const std::size_t chunks = (metadata.icc.size() + kIccChunkPayload - 1) / kIccChunkPayload;
  // Sequence number and count are one byte each, so a profile needing more than 255 chunks is left
  // out entirely.
  if (chunks == 0 || chunks > 255) return;
  for (std::size_t i = 0; i < chunks; ++i) {
    const std::size_t begin = i * kIccChunkPayload;
    const std::size_t end = std::min(metadata.icc.size(), begin + kIccChunkPayload);
    std::vector<std::uint8_t>& m = *scratch;
    m.assign(kIccPrefix, kIccPrefix + sizeof(kIccPrefix));
    // Numbering starts at 1, as ReadMarkers expects; it treats 0 as damage.
    m.push_back(static_cast<std::uint8_t>(i + 1));
    m.push_back(static_cast<std::uint8_t>(chunks));
    m.insert(m.end(), metadata.icc.begin() + static_cast<std::ptrdiff_t>(begin),
             metadata.icc.begin() + static_cast<std::ptrdiff_t>(end));
    jpeg_write_marker(cinfo, JPEG_APP0 + 2, m.data(), static_cast<unsigned>(m.size()));
  }
}

}  // namespace codec
