/*
 * Keeps one FreeType library and a cache of opened faces per thread, created on the thread's first
 * call. A lookup opens a face on its first request and pairs it with a HarfBuzz font. Set the size
 * before each use, because a cached face keeps the last one.
 */
#include "platform/gdi/thread_faces.h"

#include <hb-ft.h>

#include <cmath>
#include <string>
#include <unordered_map>

namespace gdi {
namespace {

class ThreadFaces {
 public:
  ThreadFaces() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
  }
  ~ThreadFaces() {
    for (auto& [key, face] : faces_) {
      // The font holds its own reference to the face, so both are released, and before the library
      // goes.
      if (face.font) hb_font_destroy(face.font);
      if (face.face) FT_Done_Face(face.face);
    }
    if (library_) FT_Done_FreeType(library_);
  }
  ThreadFaces(const ThreadFaces&) = delete;
  ThreadFaces& operator=(const ThreadFaces&) = delete;

  FT_Library Library() const { return library_; }

  ThreadFace* Find(const FaceEntry& entry) {
    if (!library_) return nullptr;
    std::string key = entry.file;
    key += '\n';
    key += std::to_string(entry.index);
    auto found = faces_.find(key);
    if (found != faces_.end()) return found->second.face ? &found->second : nullptr;
    // A file that failed once is remembered as failed, so it is not reopened at every call.
    ThreadFace& slot = faces_[key];
    FT_Face face = nullptr;
    if (FT_New_Face(library_, entry.file.c_str(), entry.index, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
      FT_Done_Face(face);
      return nullptr;
    }
    slot.face = face;
    slot.font = hb_ft_font_create_referenced(face);
    hb_ft_font_set_load_flags(slot.font, kGlyphLoadFlags);
    return &slot;
  }

 private:
  FT_Library library_ = nullptr;
  // Rehashing moves no elements and nothing is erased, so pointers from Find stay valid as the map
  // grows.
  std::unordered_map<std::string, ThreadFace> faces_;
};

ThreadFaces& Faces() {
  thread_local ThreadFaces faces;
  return faces;
}

}  // namespace

FT_Library ThreadLibrary() { return Faces().Library(); }

ThreadFace* FaceForThread(const FaceEntry& entry) { return Faces().Find(entry); }

bool SetThreadFaceSize(ThreadFace& face, double em_x, double em_y) {
  // FreeType takes 26.6 fixed point: 12.5 pixels become 800.
  const FT_F26Dot6 width = std::lround(em_x * 64.0);
  const FT_F26Dot6 height = std::lround(em_y * 64.0);
  if (width == face.width && height == face.height) return true;
  // 72 dots per inch make one point one pixel.
  if (FT_Set_Char_Size(face.face, width, height, 72, 72) != 0) return false;
  // Recorded only after success, so a refused size is tried again.
  face.width = width;
  face.height = height;
  hb_ft_font_changed(face.font);
  return true;
}

}  // namespace gdi
