// Writes the pictures bench/budget.sh runs pictora-cli on: an 18000 x 18000 JPEG that is only a
// header and 64 bytes of scan (its claim refused at the header), and a real 18000 x 18000 JPEG of
// one flat grey (5 MB of file, 972 MB decoded).
//
//   build/bench/bench_budget_inputs FOLDER
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "platform/codec/codec.h"
#include "reliability/hostile_builders.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
    return 2;
  }
  const std::string folder = argv[1];
  const hostile::Bytes header_only = hostile::JpegHeaderOnly(18000, 18000);
  std::ofstream(folder + "/header-only-18000.jpg", std::ios::binary)
      .write(reinterpret_cast<const char*>(header_only.data()), static_cast<std::streamsize>(header_only.size()));

  std::unique_ptr<codec::Bitmap> flat;
  if (codec::Bitmap::Create(18000, 18000, codec::kPixelFormat24bppRGB, &flat) != codec::Status::Ok) return 1;
  for (int y = 0; y < flat->Height(); ++y) std::fill(flat->Row(y), flat->Row(y) + 3 * 18000, std::uint8_t{128});
  codec::Guid jpeg;
  if (!codec::FindEncoderByDescription(u"JPEG", &jpeg)) return 1;
  codec::EncoderParameters quality;
  quality.quality = 90;
  return codec::SaveImageToFile(*flat, (folder + "/flat-18000.jpg").c_str(), jpeg, &quality) == codec::Status::Ok ? 0 : 1;
}
