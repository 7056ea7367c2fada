// The cache's four slots. The slots own the contexts they hold; a context leaves a slot only by
// an exchange, so exactly one caller ever receives it. Whatever the slots hold at process exit is
// deleted then.
#include "image/dc_cache.h"

#include <atomic>

namespace {

struct Slots {
  std::atomic<gdi::Dc*> slot[DcCache::kSlotCount] = {};

  ~Slots() {
    for (std::atomic<gdi::Dc*>& s : slot) std::unique_ptr<gdi::Dc>(s.exchange(nullptr));
  }
};

Slots& CacheSlots() {
  static Slots slots;
  return slots;
}

}  // namespace

std::unique_ptr<gdi::Dc> DcCache::Take() {
  for (std::atomic<gdi::Dc*>& s : CacheSlots().slot) {
    if (gdi::Dc* dc = s.exchange(nullptr)) return std::unique_ptr<gdi::Dc>(dc);
  }
  return gdi::Dc::CreateCompatibleDC(nullptr);
}

void DcCache::Give(std::unique_ptr<gdi::Dc> dc) {
  gdi::Dc* held = dc.release();
  for (std::atomic<gdi::Dc*>& s : CacheSlots().slot) {
    if (held == nullptr) return;
    held = s.exchange(held);
  }
  // All four were full: the context pushed out of slot 3 goes.
  std::unique_ptr<gdi::Dc> pushed_out(held);
}

int DcCache::CachedCount() {
  int count = 0;
  for (const std::atomic<gdi::Dc*>& s : CacheSlots().slot) count += s.load() != nullptr ? 1 : 0;
  return count;
}
