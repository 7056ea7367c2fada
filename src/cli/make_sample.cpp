// Writes the small sample folder that `make run` stamps when no display is found: a few
// generated pictures (sky-like gradients with hills) in the formats Pictora reads and writes.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/codec.h"

namespace {

// A sky fading from blue to pale, green hills along a sine curve, a sun in the corner.
void Paint(codec::Bitmap& bitmap, double phase) {
  const int w = bitmap.Width(), h = bitmap.Height();
  for (int y = 0; y < h; ++y) {
    std::uint8_t* row = bitmap.Row(y);
    for (int x = 0; x < w; ++x) {
      const double t = static_cast<double>(y) / h;
      double r = 70 + 150 * t, g = 130 + 100 * t, b = 220 + 30 * t;
      const double hill = h * (0.62 + 0.08 * std::sin(x * 6.283 / w * 1.5 + phase));
      if (y > hill) {
        const double d = (y - hill) / (h - hill + 1);
        r = 40 + 30 * d;
        g = 120 - 50 * d;
        b = 50;
      }
      const double dx = x - w * 0.8, dy = y - h * 0.2;
      if (dx * dx + dy * dy < (h * 0.08) * (h * 0.08)) r = 255, g = 220, b = 120;
      row[x * 3 + 0] = static_cast<std::uint8_t>(b);
      row[x * 3 + 1] = static_cast<std::uint8_t>(g);
      row[x * 3 + 2] = static_cast<std::uint8_t>(r);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  struct Sample {
    const char* name;
    const char16_t* format;
    int width, height;
  };
  constexpr Sample kSamples[] = {
      {"hills.jpg", u"JPEG", 1600, 1000},
      {"portrait.png", u"PNG", 800, 1200},
      {"small.bmp", u"BMP", 640, 480},
      {"wide.webp", u"WEBP", 1920, 800},
  };
  int phase = 0;
  for (const Sample& sample : kSamples) {
    codec::Guid clsid;
    std::unique_ptr<codec::Bitmap> bitmap;
    if (!codec::FindEncoderByDescription(sample.format, &clsid) ||
        codec::Bitmap::Create(sample.width, sample.height, codec::kPixelFormat24bppRGB, &bitmap) !=
            codec::Status::Ok) {
      std::fprintf(stderr, "make_sample: cannot prepare %s\n", sample.name);
      return 1;
    }
    Paint(*bitmap, phase++);
    const std::string path = std::string(argv[1]) + "/" + sample.name;
    if (codec::SaveImageToFile(*bitmap, path.c_str(), clsid, nullptr) != codec::Status::Ok) {
      std::fprintf(stderr, "make_sample: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
