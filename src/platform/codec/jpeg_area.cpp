// JpegCoefficients: decoding an area of blocks to pixels, and coding changed pixels back into
// blocks. Both go through small JPEG files of the area alone, so that the pixels are exactly
// libjpeg's: the area's own blocks written as a file and decoded as any file is (the same
// inverse transform, upsampling and colour conversion as the whole picture's decode), and the
// changed pixels compressed with the file's tables and sampling and read back as coefficients.
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <new>

#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_coefficients.h"
#include "platform/codec/jpeg_coefficients_state.h"
#include "platform/codec/orient_upright.h"

namespace codec {
namespace {

// Whether `area` starts on an MCU's corner of the upright picture and ends on one or on the
// picture's edges, inside the picture.
bool Aligned(const JpegCoefficients::State& s, const Rect& area) {
  const int mcu_w = DCTSIZE * s.max_h, mcu_h = DCTSIZE * s.max_v;
  if (area.X < 0 || area.Y < 0 || area.Width <= 0 || area.Height <= 0) return false;
  if (area.X > s.width - area.Width || area.Y > s.height - area.Height) return false;
  const int right = area.X + area.Width, bottom = area.Y + area.Height;
  return area.X % mcu_w == 0 && area.Y % mcu_h == 0 && (right % mcu_w == 0 || right == s.width) &&
         (bottom % mcu_h == 0 || bottom == s.height);
}

// The stored picture's rectangle that turns into `area` of the upright one.
Rect StoredArea(const JpegCoefficients::State& s, const Rect& area) {
  Rect r = area;
  if (s.turn.flip_v) r.Y = s.height - area.Y - area.Height;
  if (s.turn.flip_h) r.X = s.width - area.X - area.Width;
  if (s.turn.transpose) r = Rect{r.Y, r.X, r.Height, r.Width};
  return r;
}

// A compressor or decompressor with its error manager, destroyed when it goes.
struct Compressor {
  Compressor() { cinfo.err = InstallJpegErrorManager(&errors); }
  Compressor(const Compressor&) = delete;
  Compressor& operator=(const Compressor&) = delete;
  ~Compressor() { jpeg_destroy_compress(&cinfo); }
  jpeg_compress_struct cinfo{};
  JpegErrorManager errors;
  VectorDestination destination;
};
struct Decompressor {
  Decompressor() { cinfo.err = InstallJpegErrorManager(&errors); }
  Decompressor(const Decompressor&) = delete;
  Decompressor& operator=(const Decompressor&) = delete;
  ~Decompressor() { jpeg_destroy_decompress(&cinfo); }
  jpeg_decompress_struct cinfo{};
  JpegErrorManager errors;
};

// Writes the stored blocks of `stored` (a rectangle of the stored picture on its MCU grid) as a
// file of their own: the source's critical parameters, one sequential scan.
Status WriteStoredArea(const JpegCoefficients::State& s, const Rect& stored, BlockPlane* plane, Compressor* job) {
  if (setjmp(job->errors.jump)) return JpegErrorStatus(job->errors);
  jpeg_compress_struct& c = job->cinfo;
  jpeg_create_compress(&c);
  jpeg_copy_critical_parameters(const_cast<j_decompress_ptr>(&s.source), &c);
  c.image_width = static_cast<JDIMENSION>(stored.Width);
  c.image_height = static_cast<JDIMENSION>(stored.Height);
  c.write_JFIF_header = FALSE;
  jvirt_barray_ptr* arrays = nullptr;
  RequestArrays(&c, c.image_width, c.image_height, &arrays);
  InstallVectorDestination(&c, &job->destination);
  jpeg_write_coefficients(&c, arrays);
  const auto common = reinterpret_cast<j_common_ptr>(&c);
  for (int ci = 0; ci < c.num_components; ++ci) {
    const jpeg_component_info& component = c.comp_info[ci];
    const BlockPlane& from = s.stored[ci];
    const JDIMENSION across = RoundUp(component.width_in_blocks, static_cast<JDIMENSION>(component.h_samp_factor));
    const JDIMENSION down = RoundUp(component.height_in_blocks, static_cast<JDIMENSION>(component.v_samp_factor));
    const auto x0 = static_cast<JDIMENSION>(stored.X / s.StoredMcuWidth() * component.h_samp_factor);
    const auto y0 = static_cast<JDIMENSION>(stored.Y / s.StoredMcuHeight() * component.v_samp_factor);
    if (x0 + across > from.across || y0 + down > from.rows.size()) return Status::InvalidParameter;
    FillPlane(common, arrays[ci], across, down, plane);
    for (JDIMENSION row = 0; row < down; ++row)
      std::memcpy(plane->rows[row], from.rows[y0 + row] + x0, across * sizeof(JBLOCK));
  }
  jpeg_finish_compress(&c);
  return Status::Ok;
}

// Compresses `area` of the upright picture from `stamped` (its pixel (0, 0) at `origin`) with
// the upright picture's parameters, then reads the coded file back as coefficient arrays into
// `reader`.
Status CodeArea(const JpegCoefficients::State& s, const Rect& area, const Bitmap& stamped, int origin_x, int origin_y,
                Compressor* job, std::vector<std::uint8_t>* bytes, Decompressor* reader, jvirt_barray_ptr** arrays) {
  {
    if (setjmp(job->errors.jump)) return JpegErrorStatus(job->errors);
    jpeg_compress_struct& c = job->cinfo;
    jpeg_create_compress(&c);
    CopyUprightParameters(s, &c);
    c.image_width = static_cast<JDIMENSION>(area.Width);
    c.image_height = static_cast<JDIMENSION>(area.Height);
    const bool grey = c.num_components == 1;
    // The pixels as the decoder gave them: blue first, or one grey byte.
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
    c.input_components = grey ? 1 : 3;
    c.write_JFIF_header = FALSE;
    InstallVectorDestination(&c, &job->destination);
    jpeg_start_compress(&c, TRUE);
    const std::ptrdiff_t left = static_cast<std::ptrdiff_t>(area.X - origin_x) * c.input_components;
    while (c.next_scanline < c.image_height) {
      // libjpeg reads the row and never writes it.
      const int y = area.Y - origin_y + static_cast<int>(c.next_scanline);
      JSAMPROW row = const_cast<std::uint8_t*>(stamped.Row(y)) + left;
      if (jpeg_write_scanlines(&c, &row, 1) != 1) return Status::GenericError;
    }
    jpeg_finish_compress(&c);
  }
  if (setjmp(reader->errors.jump)) return JpegErrorStatus(reader->errors);
  jpeg_create_decompress(&reader->cinfo);
  jpeg_mem_src(&reader->cinfo, bytes->data(), static_cast<unsigned long>(bytes->size()));
  if (jpeg_read_header(&reader->cinfo, TRUE) != JPEG_HEADER_OK) return Status::GenericError;
  *arrays = jpeg_read_coefficients(&reader->cinfo);
  return *arrays != nullptr && reader->errors.warnings == 0 ? Status::Ok : Status::GenericError;
}

// Copies the blocks that `changed` marks (per component, the coded area's blocks row by row)
// from the coded area's arrays, read by `reader`, into the blocks of `s`.
Status TakeBlocks(JpegCoefficients::State& s, const Rect& area, Decompressor* reader, jvirt_barray_ptr* arrays,
                  const std::vector<std::vector<std::uint8_t>>& changed, BlockPlane* plane) {
  if (setjmp(reader->errors.jump)) return JpegErrorStatus(reader->errors);
  jpeg_decompress_struct& d = reader->cinfo;
  if (d.num_components != static_cast<int>(s.planes.size())) return Status::GenericError;
  for (int ci = 0; ci < d.num_components; ++ci) {
    const jpeg_component_info& component = d.comp_info[ci];
    JpegPlane& into = s.planes[ci];
    const JDIMENSION across = RoundUp(component.width_in_blocks, static_cast<JDIMENSION>(component.h_samp_factor));
    const JDIMENSION down = RoundUp(component.height_in_blocks, static_cast<JDIMENSION>(component.v_samp_factor));
    const auto x0 = static_cast<JDIMENSION>(area.X / (DCTSIZE * s.max_h) * into.h);
    const auto y0 = static_cast<JDIMENSION>(area.Y / (DCTSIZE * s.max_v) * into.v);
    if (changed[ci].size() != std::size_t{across} * down || x0 + across > into.blocks.across ||
        y0 + down > into.blocks.rows.size())
      return Status::GenericError;
    FillPlane(reinterpret_cast<j_common_ptr>(&d), arrays[ci], across, down, plane);
    for (JDIMENSION row = 0; row < down; ++row) {
      for (JDIMENSION column = 0; column < across; ++column) {
        if (!changed[ci][std::size_t{row} * across + column]) continue;
        std::memcpy(into.blocks.rows[y0 + row][x0 + column], plane->rows[row][column], sizeof(JBLOCK));
        ++s.replaced;
      }
    }
  }
  return Status::Ok;
}

}  // namespace

Status JpegCoefficients::DecodeArea(const Rect& area, std::unique_ptr<Bitmap>* out) const {
  const State& s = *state_;
  if (out == nullptr || !s.read || !Aligned(s, area)) return Status::InvalidParameter;
  try {
    std::vector<std::uint8_t> bytes;
    {
      Compressor job;
      job.destination.out = &bytes;
      BlockPlane plane;
      const Status written = WriteStoredArea(s, StoredArea(s, area), &plane, &job);
      if (written != Status::Ok) return written;
    }
    std::unique_ptr<Bitmap> decoded;
    const Status status = DecodeJpeg(bytes.data(), bytes.size(), &decoded);
    if (status != Status::Ok) return status;
    if (s.turn.Any()) {
      decoded->Metadata().orientation = s.orientation;
      const Status turned = TurnUpright(&decoded);
      if (turned != Status::Ok) return turned;
    }
    decoded->Metadata() = ImageMetadata{};
    *out = std::move(decoded);
    return Status::Ok;
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

Status JpegCoefficients::ReplaceBlocks(const Rect& area, const Bitmap& original, const Bitmap& stamped, int origin_x,
                                       int origin_y) {
  State& s = *state_;
  if (!s.read || !Aligned(s, area)) return Status::InvalidParameter;
  const bool grey = s.planes.size() == 1;
  const PixelFormat format = grey ? kPixelFormat8bppIndexed : kPixelFormat24bppRGB;
  const int bytes_per_pixel = grey ? 1 : 3;
  if (original.Format() != format || stamped.Format() != format || original.Width() != stamped.Width() ||
      original.Height() != stamped.Height() || area.X < origin_x || area.Y < origin_y ||
      area.X + area.Width > origin_x + stamped.Width() || area.Y + area.Height > origin_y + stamped.Height())
    return Status::InvalidParameter;
  try {
    // Which blocks of the area hold a changed pixel, and the MCUs that hold them.
    const int mcu_w = DCTSIZE * s.max_h, mcu_h = DCTSIZE * s.max_v;
    const int mcus_across = (area.Width + mcu_w - 1) / mcu_w, mcus_down = (area.Height + mcu_h - 1) / mcu_h;
    std::vector<std::vector<std::uint8_t>> changed(s.planes.size());
    int first_x = mcus_across, last_x = -1, first_y = mcus_down, last_y = -1;
    for (std::size_t ci = 0; ci < s.planes.size(); ++ci) {
      const JpegPlane& plane = s.planes[ci];
      const int block_w = mcu_w / plane.h, block_h = mcu_h / plane.v;
      const int across = mcus_across * plane.h, down = mcus_down * plane.v;
      changed[ci].assign(static_cast<std::size_t>(across) * down, 0);
      for (int by = 0; by < down; ++by) {
        const int y0 = area.Y + by * block_h, y1 = std::min(y0 + block_h, area.Y + area.Height);
        for (int bx = 0; bx < across; ++bx) {
          const int x0 = area.X + bx * block_w, x1 = std::min(x0 + block_w, area.X + area.Width);
          bool differs = false;
          for (int y = y0; y < y1 && !differs && x0 < x1; ++y) {
            const std::size_t at = static_cast<std::size_t>(x0 - origin_x) * bytes_per_pixel;
            differs = std::memcmp(original.Row(y - origin_y) + at, stamped.Row(y - origin_y) + at,
                                  static_cast<std::size_t>(x1 - x0) * bytes_per_pixel) != 0;
          }
          if (!differs) continue;
          changed[ci][static_cast<std::size_t>(by) * across + bx] = 1;
          first_x = std::min(first_x, bx / plane.h);
          last_x = std::max(last_x, bx / plane.h);
          first_y = std::min(first_y, by / plane.v);
          last_y = std::max(last_y, by / plane.v);
        }
      }
    }
    if (last_x < 0) return Status::Ok;  // nothing changed: every block stays

    // Only the MCUs that hold changes are coded again.
    Rect coded{area.X + first_x * mcu_w, area.Y + first_y * mcu_h, 0, 0};
    coded.Width = std::min((last_x + 1) * mcu_w, area.Width) - first_x * mcu_w;
    coded.Height = std::min((last_y + 1) * mcu_h, area.Height) - first_y * mcu_h;
    std::vector<std::vector<std::uint8_t>> marks(s.planes.size());
    for (std::size_t ci = 0; ci < s.planes.size(); ++ci) {
      const JpegPlane& plane = s.planes[ci];
      const int across = mcus_across * plane.h;
      const int coded_across = (last_x - first_x + 1) * plane.h, coded_down = (last_y - first_y + 1) * plane.v;
      marks[ci].resize(static_cast<std::size_t>(coded_across) * coded_down);
      for (int by = 0; by < coded_down; ++by) {
        for (int bx = 0; bx < coded_across; ++bx) {
          marks[ci][static_cast<std::size_t>(by) * coded_across + bx] =
              changed[ci][static_cast<std::size_t>(by + first_y * plane.v) * across + bx + first_x * plane.h];
        }
      }
    }

    std::vector<std::uint8_t> bytes;
    Compressor job;
    job.destination.out = &bytes;
    Decompressor reader;
    jvirt_barray_ptr* arrays = nullptr;
    const Status coded_status = CodeArea(s, coded, stamped, origin_x, origin_y, &job, &bytes, &reader, &arrays);
    if (coded_status != Status::Ok) return coded_status;
    BlockPlane plane;
    return TakeBlocks(s, coded, &reader, arrays, marks, &plane);
  } catch (const std::bad_alloc&) {
    return Status::OutOfMemory;
  }
}

}  // namespace codec
