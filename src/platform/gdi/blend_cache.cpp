// The per-thread store of resampled overlays.
#include "platform/gdi/blend_cache.h"

#include <algorithm>
#include <cstring>

namespace gdi::blend {
namespace {

struct Entry {
  OverlayKey key;
  std::weak_ptr<DibSection> source;
  std::shared_ptr<const Overlay> overlay;
  std::uint64_t last_use = 0;
};

struct Store {
  std::vector<Entry> entries;
  std::uint64_t clock = 0;
};

// Each thread keeps its own, so blends on different threads never share state.
Store& ThreadStore() {
  thread_local Store store;
  return store;
}

bool SameKey(const OverlayKey& a, const OverlayKey& b) {
  return a.source == b.source && a.generation == b.generation && a.area.left == b.area.left &&
         a.area.top == b.area.top && a.area.right == b.area.right && a.area.bottom == b.area.bottom &&
         a.map.m11 == b.map.m11 && a.map.m12 == b.map.m12 && a.map.m21 == b.map.m21 && a.map.m22 == b.map.m22 &&
         a.map.dx == b.map.dx && a.map.dy == b.map.dy && a.alpha == b.alpha && a.source_alpha == b.source_alpha;
}

}  // namespace

std::shared_ptr<const Overlay> FindOverlay(const OverlayKey& key, const HBITMAP& source) {
  Store& store = ThreadStore();
  for (Entry& entry : store.entries) {
    // The weak reference tells a live bitmap from a new one that took a freed one's address.
    if (SameKey(entry.key, key) && entry.source.lock() == source) {
      entry.last_use = ++store.clock;
      return entry.overlay;
    }
  }
  return nullptr;
}

void StoreOverlay(const OverlayKey& key, const HBITMAP& source, std::shared_ptr<const Overlay> overlay) {
  if (!overlay || overlay->Bytes() > kMaxCachedOverlayBytes) return;
  Store& store = ThreadStore();
  // Entries of bitmaps that are gone, deleted or changed since can never match again.
  std::erase_if(store.entries, [](const Entry& entry) {
    const HBITMAP held = entry.source.lock();
    return !held || held->Deleted() || held->Generation() != entry.key.generation;
  });
  std::size_t total = overlay->Bytes();
  for (const Entry& entry : store.entries) total += entry.overlay->Bytes();
  while (total > kMaxCacheBytes && !store.entries.empty()) {
    auto oldest = std::min_element(store.entries.begin(), store.entries.end(),
                                   [](const Entry& a, const Entry& b) { return a.last_use < b.last_use; });
    total -= oldest->overlay->Bytes();
    store.entries.erase(oldest);
  }
  store.entries.push_back(Entry{key, source, std::move(overlay), ++store.clock});
}

}  // namespace gdi::blend
