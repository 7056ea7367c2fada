// GdiplusStartup / GdiplusShutdown: a counted start, each start with a token of its own.
#include <atomic>
#include <mutex>

#include "platform/codec/codec.h"
#include "platform/codec/picture_memory.h"

namespace codec {
namespace {

std::mutex& StartMutex() {
  static std::mutex mutex;
  return mutex;
}
std::uintptr_t g_next_token = 1;  // guarded by StartMutex()
int g_starts = 0;                 // guarded by StartMutex()

}  // namespace

Status GdiplusStartup(std::uintptr_t* token) {
  if (token == nullptr) return Status::InvalidParameter;
  std::lock_guard<std::mutex> guard(StartMutex());
  *token = g_next_token++;
  if (g_next_token == 0) g_next_token = 1;  // never hand out 0, even after wrapping
  if (g_starts++ == 0) HoldPictureMemory();
  return Status::Ok;
}

void GdiplusShutdown(std::uintptr_t token) {
  if (token == 0) return;
  std::lock_guard<std::mutex> guard(StartMutex());
  if (g_starts > 0 && --g_starts == 0) GiveBackPictureMemory();
}

}  // namespace codec
