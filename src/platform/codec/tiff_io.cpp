#include "platform/codec/tiff_io.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace codec {

namespace {

TiffMemory* MemoryOf(thandle_t handle) { return static_cast<TiffMemory*>(handle); }

std::size_t Length(const TiffMemory& m) { return m.sink ? m.sink->size() : m.size; }

tmsize_t Read(thandle_t handle, void* out, tmsize_t length) {
  TiffMemory& m = *MemoryOf(handle);
  const std::uint8_t* bytes = m.sink ? m.sink->data() : m.data;
  const std::size_t size = Length(m);
  if (length <= 0 || m.pos >= size) return 0;
  const std::size_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(length), size - m.pos);
  std::memcpy(out, bytes + m.pos, n);
  m.pos += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t Write(thandle_t handle, void* in, tmsize_t length) {
  TiffMemory& m = *MemoryOf(handle);
  if (m.sink == nullptr || length < 0) return -1;
  const std::uint64_t end = m.pos + static_cast<std::uint64_t>(length);
  try {
    if (end > m.sink->size()) m.sink->resize(static_cast<std::size_t>(end));
  } catch (const std::bad_alloc&) {
    return -1;
  }
  std::memcpy(m.sink->data() + m.pos, in, static_cast<std::size_t>(length));
  m.pos = end;
  return length;
}

toff_t Seek(thandle_t handle, toff_t offset, int whence) {
  TiffMemory& m = *MemoryOf(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = m.pos;
  else if (whence == SEEK_END) base = Length(m);
  const std::uint64_t target = base + offset;
  // A read handle never moves past its bytes; a write handle may (the gap is filled on write).
  if (target < base || (m.sink == nullptr && target > m.size) || target > (std::uint64_t{1} << 40)) {
    return static_cast<toff_t>(-1);
  }
  m.pos = target;
  return target;
}

int Close(thandle_t) { return 0; }
toff_t Size(thandle_t handle) { return Length(*MemoryOf(handle)); }
int Map(thandle_t, void**, toff_t*) { return 0; }
void Unmap(thandle_t, void*, toff_t) {}

int Silent(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct OptionsDeleter {
  void operator()(TIFFOpenOptions* options) const { TIFFOpenOptionsFree(options); }
};

}  // namespace

TiffHandle OpenTiffMemory(TiffMemory* memory, const char* mode) {
  std::unique_ptr<TIFFOpenOptions, OptionsDeleter> options(TIFFOpenOptionsAlloc());
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options.get(), kTiffMaxSingleAlloc);
  TIFFOpenOptionsSetErrorHandlerExtR(options.get(), Silent, nullptr);
  TIFFOpenOptionsSetWarningHandlerExtR(options.get(), Silent, nullptr);
  // "m": no memory mapping; the client procedures serve every read.
  const std::string flags = std::string(mode) + "m";
  return TiffHandle(TIFFClientOpenExt("memory", flags.c_str(), memory, Read, Write, Seek, Close, Size, Map, Unmap,
                                      options.get()));
}

}  // namespace codec
