// The drawing layer's own access to the private state of a DIB section: creation, selection
// into a device context, and release of the pixels. Internal to the drawing layer.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/gdi/objects.h"

namespace gdi {

class DibAccess {
 public:
  // Geometry of a section to create; validated by the caller.
  struct Geometry {
    int width = 0, height = 0, bit_count = 0, row_bytes = 0;
    bool top_down = false;
    std::uint32_t compression = BI_RGB;
    std::uint32_t masks[3] = {};
  };

  // Allocates a section with zeroed pixels and a black colour table, or takes over `pixels`
  // (row_bytes × height bytes) when given; null when memory runs out.
  static HBITMAP Create(const Geometry& geometry, std::unique_ptr<std::uint8_t[]> pixels = nullptr);

  // Gives `bitmap` the state of an ink layer (null: an ordinary section again).
  static void SetInk(DibSection& bitmap, std::unique_ptr<InkLayerState> ink);

  // Marks `bitmap` as selected into `dc` when it is free (or already there); false when it is
  // deleted or held by another context.
  static bool Select(DibSection& bitmap, Dc* dc);
  // Clears the selection when `dc` holds the bitmap.
  static void Deselect(DibSection& bitmap, Dc* dc);
  // Frees the pixels unless the bitmap is selected or already freed; true when freed.
  static bool Release(DibSection& bitmap);
};

}  // namespace gdi
