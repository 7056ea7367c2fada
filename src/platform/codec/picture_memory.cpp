#include "platform/codec/picture_memory.h"

#include <malloc.h>

namespace codec {
namespace {

// Free memory at the top of the heap that is kept rather than given back while pictures come
// and go: the pictures, copies and codec working memory of several jobs. What is free beyond it
// still goes back at once (a decompression bomb's refused picture, say).
constexpr int kKeptFreeBytes = 256 << 20;
// glibc's defaults: mapped blocks allowed, free heap tops trimmed past 128 KiB, arenas by core
// count.
constexpr int kDefaultMappedBlocks = 65536;
constexpr int kDefaultTrimThreshold = 128 << 10;

// One heap for every thread, so that parallel jobs reuse each other's freed pictures instead of
// each thread keeping its own (which would hold more memory than mapping every block did). Set
// before main, while the process has a single thread: glibc fixes its limit of heaps the first
// time a second thread allocates, and a window system's threads start early.
const bool kOneHeap = [] { return ::mallopt(M_ARENA_MAX, 1) == 1; }();

}  // namespace

void HoldPictureMemory() {
  (void)kOneHeap;
  // No block is mapped on its own: large ones come from the heap too and are reused there.
  ::mallopt(M_MMAP_MAX, 0);
  ::mallopt(M_TRIM_THRESHOLD, kKeptFreeBytes);
}

void GiveBackPictureMemory() {
  ::mallopt(M_MMAP_MAX, kDefaultMappedBlocks);
  ::mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
  ::malloc_trim(0);
}

}  // namespace codec
