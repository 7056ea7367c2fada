// What the benchmarks share: a filled DIB section selected into its own context, a window that
// answers the engine silently, and the process's memory figures.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "engine/stamp_window.h"
#include "platform/gdi/dc.h"

namespace bench {

// A width × height section of `bits` per pixel with noise-like pixels, selected into `dc`.
struct Canvas {
  std::unique_ptr<gdi::Dc> dc = gdi::Dc::CreateCompatibleDC(nullptr);
  gdi::HBITMAP bitmap;

  Canvas(int width, int height, int bits) {
    gdi::BITMAPINFO info;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biBitCount = static_cast<std::uint16_t>(bits);
    bitmap = gdi::CreateDIBSection(nullptr, &info, gdi::DIB_RGB_COLORS, nullptr);
    dc->SelectObject(bitmap);
    std::uint8_t* bytes = bitmap->Bits();
    const std::size_t size = static_cast<std::size_t>(bitmap->RowBytes()) * height;
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
  }
};

// The engine's window with every question answered OK and nothing shown.
class SilentWindow : public StampWindow {
 public:
  bool TakeInputs() override { return true; }
  void SetItemText(int, const std::string&) override {}
  void SetProgress(int) override {}
  int MessageBox(const std::string&, const std::string&, unsigned) override { return kIdOk; }
  void SetFocus(int) override {}
  void EnableItem(int, bool) override {}
  bool IsAngleEditEnabled() override { return false; }
  void OpenFolder(const std::string&) override {}
};

// A kB figure of /proc/self/status ("VmHWM", "VmRSS"); -1 when unreadable.
inline long StatusKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  return -1;
}

// Resets the peak-RSS mark, so a figure covers what follows and not the making of the input.
inline bool ResetPeak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  return static_cast<bool>(clear.flush());
}

}  // namespace bench
