/*
 * Keeps finished text masks in memory under a byte budget, dropping the least recently used first.
 * A caller builds a key, looks it up and inserts after a miss. The recency list holds the entries
 * and the index points into it; both change under one mutex.
 */
#include "platform/gdi/text_mask_cache.h"

#include <cstring>

namespace gdi {
namespace {

constexpr std::size_t kSharedBudget = 64u << 20;

std::size_t BytesOf(const CachedText& text, const std::string& key) {
  return text.mask.pixels.size() + text.mask.bands.size() * sizeof(CoverageMask::Band) + key.size() + 128;
}

}  // namespace

// The fixed-size fields come first and the text last, so different inputs cannot run together into
// one key. Any new input that alters the mask must be added here.
std::string TextMaskCache::Key(std::uint64_t face_set, std::u32string_view text,
                               const Affine& transform, int phase_x, int phase_y, const TextEffect& effect) {
  std::string key;
  key.resize(sizeof(face_set) + sizeof(Affine) + 4 * sizeof(int));
  char* out = key.data();
  std::memcpy(out, &face_set, sizeof(face_set));
  out += sizeof(face_set);
  std::memcpy(out, &transform, sizeof(Affine));
  out += sizeof(Affine);
  std::memcpy(out, &phase_x, sizeof(int));
  std::memcpy(out + sizeof(int), &phase_y, sizeof(int));
  std::memcpy(out + 2 * sizeof(int), &effect.Outline, sizeof(int));
  std::memcpy(out + 3 * sizeof(int), &effect.Blur, sizeof(int));
  key.append(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char32_t));
  return key;
}

std::shared_ptr<const CachedText> TextMaskCache::Find(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = index_.find(key);
  if (found == index_.end()) return nullptr;
  // Splicing moves the node without copying it, so the iterator held in the index stays valid.
  entries_.splice(entries_.begin(), entries_, found->second);
  return found->second->text;
}

void TextMaskCache::Insert(const std::string& key, std::shared_ptr<const CachedText> text) {
  const std::size_t bytes = BytesOf(*text, key);
  if (bytes > budget_ / 4) return;
  std::lock_guard<std::mutex> lock(mutex_);
  // Two threads can miss on the same key; the first insert stays.
  if (index_.count(key)) return;
  entries_.push_front(Entry{key, std::move(text), bytes});
  index_.emplace(key, entries_.begin());
  used_ += bytes;
  while (used_ > budget_ && !entries_.empty()) {
    used_ -= entries_.back().bytes;
    // The index entry goes first, since its key is read from the node about to be popped.
    index_.erase(entries_.back().key);
    entries_.pop_back();
  }
}

void TextMaskCache::Clear() {
  std::lock_guard<std::mutex> lock(mutex_);
  entries_.clear();
  index_.clear();
  used_ = 0;
}

TextMaskCache& TextMaskCache::Shared() {
  static TextMaskCache cache(kSharedBudget);
  return cache;
}

}  // namespace gdi
