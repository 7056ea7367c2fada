// A bounded cache of rendered text masks, so that the same text drawn again in the same face
// set, at the same turn and sub-pixel phase, costs one composite. Shared by every thread.
// Internal to the drawing layer.
#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/gdi/text_raster.h"

namespace gdi {

struct CachedText {
  CoverageMask mask;
  double advance = 0;  // the layout's advance, for the background cell
};

class TextMaskCache {
 public:
  // `byte_budget` bounds the masks held; the least recently used go first.
  explicit TextMaskCache(std::size_t byte_budget) : budget_(byte_budget) {}

  // The key of a text: its face set, code points, transform, phase in 1/64 pixel and effect.
  static std::string Key(std::uint64_t face_set, std::u32string_view text, const Affine& transform,
                         int phase_x, int phase_y, const TextEffect& effect);

  std::shared_ptr<const CachedText> Find(const std::string& key);
  // Stores `text` unless it alone passes the budget.
  void Insert(const std::string& key, std::shared_ptr<const CachedText> text);

  // Drops every entry, so that the next drawing of each text renders it afresh.
  void Clear();

  // The cache text output uses.
  static TextMaskCache& Shared();

 private:
  struct Entry {
    std::string key;
    std::shared_ptr<const CachedText> text;
    std::size_t bytes;
  };
  std::mutex mutex_;
  std::size_t budget_, used_ = 0;
  std::list<Entry> entries_;  // most recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

}  // namespace gdi
