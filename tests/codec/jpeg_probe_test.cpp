// The folder search's cheaper check of a JPEG file must give the answer of a full load on every
// file, and a JPEG file on disk, read as the decoder goes, must load as its bytes in memory do,
// pixel for pixel.
#include <algorithm>
#include <array>
#include <fstream>
#include <string>

#include <jpeglib.h>

#include "codec/codeclibs_support.h"
#include "codec/jpeg_writer.h"

namespace codeclibs_test {
namespace {

using namespace codec;

// Checks `file` every way in (the check and the decoder from memory, the check and the load
// from a file at `path`) and counts the files compared and those that loaded.
class SameAnswer {
 public:
  explicit SameAnswer(std::string path) : path_(std::move(path)) {}

  void operator()(const Bytes& file, const std::string& what) {
    SCOPED_TRACE(what);
    std::unique_ptr<Bitmap> bitmap;
    const Status decode = DecodeJpeg(file.data(), file.size(), &bitmap);
    EXPECT_EQ(ProbeJpeg(file.data(), file.size()), decode);
    std::unique_ptr<Bitmap> created, checked;
    EXPECT_EQ(CheckBitmapFromMemory(file.data(), file.size(), &checked),
              CreateBitmapFromMemory(file.data(), file.size(), &created));
    EXPECT_EQ(checked, nullptr);  // a JPEG is answered without its picture

    std::ofstream(path_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    std::unique_ptr<Bitmap> loaded;
    const Status from_memory = CreateBitmapFromMemory(file.data(), file.size(), &created);
    EXPECT_EQ(CreateBitmapFromFile(path_.c_str(), &loaded), from_memory);
    if (from_memory == Status::Ok && loaded) {
      EXPECT_EQ(loaded->Format(), created->Format());
      EXPECT_EQ(Argb(*loaded), Argb(*created));
    }
    EXPECT_EQ(CheckBitmapFile(path_.c_str(), &checked), from_memory);
    EXPECT_EQ(checked, nullptr);
    ++compared;
    if (decode == Status::Ok) ++decoded;
  }

  int compared = 0, decoded = 0;

 private:
  std::string path_;
};

// One scan of a file: where its header starts, where its coded bytes start and end (at the
// marker after them that is not a restart marker), and where its restart markers are.
struct ScanBytes {
  std::size_t header = 0, data = 0, end = 0;
  std::vector<std::size_t> restarts;
};

// The scans of a well-formed file, found by walking its markers.
std::vector<ScanBytes> ScansOf(const Bytes& file) {
  std::vector<ScanBytes> scans;
  std::size_t i = 2;  // after SOI
  while (i + 4 <= file.size() && file[i] == 0xFF) {
    const int code = file[i + 1];
    if (code == 0xD9) break;
    const std::size_t length = static_cast<std::size_t>(file[i + 2]) << 8 | file[i + 3];
    if (code != 0xDA) {
      i += 2 + length;
      continue;
    }
    ScanBytes scan;
    scan.header = i;
    scan.data = i + 2 + length;
    std::size_t at = scan.data;
    for (;;) {
      while (at + 1 < file.size() && file[at] != 0xFF) ++at;
      if (at + 1 >= file.size()) break;
      const int next = file[at + 1];
      if (next == 0x00) { at += 2; continue; }
      if (next >= 0xD0 && next <= 0xD7) { scan.restarts.push_back(at); at += 2; continue; }
      break;
    }
    scan.end = at;
    scans.push_back(scan);
    i = at;
  }
  return scans;
}

Bytes Inserted(const Bytes& file, std::size_t at, const Bytes& bytes) {
  Bytes out = file;
  out.insert(out.begin() + static_cast<std::ptrdiff_t>(at), bytes.begin(), bytes.end());
  return out;
}

Bytes Erased(const Bytes& file, std::size_t from, std::size_t to) {
  Bytes out = file;
  out.erase(out.begin() + static_cast<std::ptrdiff_t>(from), out.begin() + static_cast<std::ptrdiff_t>(to));
  return out;
}

// On every file: well-formed files of each kind, every truncation, sampling the upsampler
// refuses, and seeded damage anywhere in the headers and the scans.
TEST(JpegProbe, AnswersAsTheDecoderDoes) {
  TempDir dir;
  const JpegRecipe &progressive = kProgressive, &grey = kGrey, &cmyk = kCmyk, &ycck = kYcck;
  JpegRecipe h2v1;
  h2v1.v_sampling = 1;
  const JpegRecipe full = Recipe(JCS_RGB, JCS_YCbCr, 1);
  const JpegRecipe rgb = Recipe(JCS_RGB, JCS_RGB, 1);
  // Two markers the decoder skips, each longer than what the file reader holds at a time, full
  // of end-of-image codes that a skip landing one byte off would take for the end.
  Bytes ends;
  for (int i = 0; i < 32500; ++i) ends.insert(ends.end(), {0xFF, 0xD9});
  JpegRecipe skipped = progressive;
  skipped.markers = {{JPEG_APP0 + 3, ends}, {JPEG_APP0 + 4, ends}};
  const std::pair<const char*, JpegRecipe> recipes[] = {
      {"4:2:0", JpegRecipe{}}, {"progressive", progressive}, {"4:2:2", h2v1}, {"4:4:4", full},
      {"rgb", rgb},            {"grey", grey},               {"cmyk", cmyk}, {"ycck", ycck},
      {"long markers", skipped}};

  SameAnswer same_answer(dir.File("picture"));

  for (const auto& [name, recipe] : recipes) {
    using Colour = std::vector<std::uint8_t>;
    const bool four = recipe.input == JCS_CMYK, one = recipe.input == JCS_GRAYSCALE;
    const Bytes file = WriteJpeg(recipe, four ? Colour{255, 0, 0, 255} : one ? Colour{40} : Colour{200, 30, 40},
                                 four ? Colour{0, 255, 255, 128} : one ? Colour{210} : Colour{20, 60, 220}, 64, 48);
    std::unique_ptr<Bitmap> whole;
    SCOPED_TRACE(name);
    ASSERT_STATUS_OK(DecodeJpeg(file.data(), file.size(), &whole));
    same_answer(file, std::string(name) + " whole");
    for (std::size_t size = 0; size < file.size(); size += std::max<std::size_t>(13, file.size() / 300))
      same_answer(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size)),
                  std::string(name) + " cut at " + std::to_string(size));

    // The frame header's sampling bytes (FF C0/C2, length, precision, height, width, count, then
    // id, sampling, table per component): ones the upsampler cannot take (3 across over 2, 4
    // over 3, 3 down over 2) and ones it can (4 over 2 over 1, 2 by 2 over 1 by 2), all leaving
    // the scans as they were. The check reads a picture out at an eighth of its size, where
    // libjpeg scales some components' blocks up instead of upsampling them: the answers must
    // still be the whole-size decoder's.
    std::size_t frame = 0;
    for (std::size_t i = 2; i + 1 < file.size(); ++i)
      if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2)) { frame = i; break; }
    ASSERT_GT(frame, 0u);
    if (file[frame + 9] >= 3) {
      for (const auto& [what, factors] : {std::pair<const char*, std::array<std::uint8_t, 3>>{"3 over 2", {0x31, 0x21, 0x11}},
                                          {"4 over 2 over 1", {0x41, 0x21, 0x11}},
                                          {"4 over 3 over 1", {0x41, 0x31, 0x11}},
                                          {"3 down over 2", {0x13, 0x12, 0x11}},
                                          {"2 by 2 over 1 by 2", {0x22, 0x12, 0x11}}}) {
        Bytes patched = file;
        for (int c = 0; c < 3; ++c) patched[frame + 11 + 3 * c] = factors[static_cast<std::size_t>(c)];
        same_answer(patched, std::string(name) + " sampling " + what);
      }
    }

    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int round = 0; round < 60; ++round) {
      Bytes damaged = file;
      const int flips = 1 + static_cast<int>(next() >> 16) % 3;
      for (int f = 0; f < flips; ++f) {
        // Half of the damage lands in the first 200 bytes, where the headers are.
        const std::size_t span = (next() >> 16) % 2 == 0 ? std::min<std::size_t>(200, damaged.size()) : damaged.size();
        damaged[(next() >> 8) % span] ^= static_cast<std::uint8_t>(1 + (next() >> 16) % 255);
      }
      same_answer(damaged, std::string(name) + " damage round " + std::to_string(round));
    }
  }
  // The table reaches both answers.
  EXPECT_GT(same_answer.decoded, 0);
  EXPECT_LT(same_answer.decoded, same_answer.compared);
}

// The check passes over the coded data of the scans without decoding it, so it must meet every
// marker where the decoder meets it: markers of every kind put into the coded bytes of each scan
// (at its start, its middle and its end), restart markers that are missing, out of turn or
// replaced, and whole scans left out (in a progressive file a band then comes before its DC
// scan, or a refinement before its first pass). Sequential files with one scan and with a scan
// per component, progressive ones, each with and without restart markers. A marker the decoder
// does not know ends a file without restart markers, while with restart markers libjpeg skips it
// while looking for the one that is due, so both answers are reached.
TEST(JpegProbe, MeetsEveryMarkerAsTheDecoderDoes) {
  TempDir dir;
  SameAnswer same_answer(dir.File("picture"));
  JpegRecipe baseline_restarts, separate, every_block = kProgressive, grey = kGrey,
             full = Recipe(JCS_RGB, JCS_YCbCr, 1, true);
  baseline_restarts.restart_blocks = 2;
  separate.scan_per_component = true;
  separate.restart_blocks = 3;
  every_block.restart_blocks = 1;
  grey.progressive = true;
  grey.restart_blocks = 5;
  full.restart_blocks = 2;
  const std::pair<const char*, JpegRecipe> recipes[] = {
      {"baseline", JpegRecipe{}},        {"baseline, restart every 2", baseline_restarts},
      {"scan per component, restart every 3", separate}, {"progressive", kProgressive},
      {"progressive, restart every block", every_block}, {"progressive grey, restart every 5", grey},
      {"progressive 4:4:4, restart every 2", full}};
  const Bytes markers[] = {{0xFF, 0xD9}, {0xFF, 0x02}, {0xFF, 0x01}, {0xFF, 0xD0},
                           {0xFF, 0xD5}, {0xFF, 0xFF, 0xFF, 0xD9}, {0xFF, 0xC4, 0x00, 0x02},
                           {0xFF, 0xFE, 0x00, 0x04, 0x41, 0x42}, {0xFF, 0x00}};

  for (const auto& [name, recipe] : recipes) {
    using Colour = std::vector<std::uint8_t>;
    const bool one = recipe.input == JCS_GRAYSCALE;
    const Bytes file = WriteJpeg(recipe, one ? Colour{40} : Colour{200, 30, 40}, one ? Colour{210} : Colour{20, 60, 220}, 64, 48);
    const std::vector<ScanBytes> scans = ScansOf(file);
    SCOPED_TRACE(name);
    ASSERT_GE(scans.size(), recipe.progressive ? 6u : recipe.scan_per_component ? 3u : 1u);
    same_answer(file, "whole");
    for (std::size_t s = 0; s < scans.size(); ++s) {
      const ScanBytes& scan = scans[s];
      const std::string where = "scan " + std::to_string(s);
      same_answer(Erased(file, scan.header, scan.end), where + " left out");
      for (const std::size_t at : {scan.data, scan.data + (scan.end - scan.data) / 2, scan.end}) {
        // Inside the coded bytes only between whole bytes of data: not within FF 00 or a marker.
        std::size_t spot = at;
        while (spot > scan.data && file[spot - 1] == 0xFF) --spot;
        for (const Bytes& marker : markers)
          same_answer(Inserted(file, spot, marker), where + " marker " + std::to_string(marker[1]) + " at " + std::to_string(spot));
      }
      // Every third restart marker, and the last one (a count of markers read that is one
      // short shows only there).
      std::vector<std::size_t> sampled;
      for (std::size_t r = 0; r < scan.restarts.size(); r += 3) sampled.push_back(r);
      if (!sampled.empty() && sampled.back() + 1 != scan.restarts.size()) sampled.push_back(scan.restarts.size() - 1);
      for (const std::size_t r : sampled) {
        const std::size_t at = scan.restarts[r];
        const std::string restart = where + " restart " + std::to_string(r);
        for (const int step : {1, 2, 3, 4, 6, 7}) {
          Bytes turned = file;
          turned[at + 1] = static_cast<std::uint8_t>(0xD0 + (turned[at + 1] - 0xD0 + step) % 8);
          same_answer(turned, restart + " out of turn by " + std::to_string(step));
        }
        same_answer(Erased(file, at, at + 2), restart + " missing");
        for (const int code : {0x02, 0xD9}) {
          Bytes replaced = file;
          replaced[at + 1] = static_cast<std::uint8_t>(code);
          same_answer(replaced, restart + " replaced by " + std::to_string(code));
        }
      }
    }
  }
  EXPECT_GT(same_answer.decoded, 0);
  EXPECT_LT(same_answer.decoded, same_answer.compared);
}

// The DC scans of a progressive file are still decoded by the check, so a file whose DC values
// run past what the decoder can hold is refused by both, and the same file with values that stay
// in range is accepted by both. Greyscale, 2048 x 2056 (65,792 blocks), one DC scan whose only
// code stands for a difference of 15 bits: +32767 for every block runs past 2^31; +32767 and
// -32767 in turn do not.
TEST(JpegProbe, StillChecksTheDcScans) {
  auto file_of = [](bool balanced) {
    Bytes file = {0xFF, 0xD8, 0xFF, 0xDB, 0x00, 0x43, 0x00};
    file.insert(file.end(), 64, 1);
    file.insert(file.end(), {0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x08, 0x08, 0x08, 0x00, 0x01, 0x01, 0x11, 0x00});
    file.insert(file.end(), {0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01});
    file.insert(file.end(), 15, 0);
    file.push_back(0x0F);
    file.insert(file.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00});
    // Each block: the one-bit code 0, then 15 bits (all ones: +32767; all zeros: -32767).
    for (int block = 0; block < 256 * 257; block += 2) {
      file.insert(file.end(), {0x7F, 0xFF, 0x00});  // 0xFF is followed by a stuffed zero
      if (balanced) file.insert(file.end(), {0x00, 0x00}); else file.insert(file.end(), {0x7F, 0xFF, 0x00});
    }
    file.insert(file.end(), {0xFF, 0xD9});
    return file;
  };
  TempDir dir;
  SameAnswer same_answer(dir.File("picture"));
  const Bytes overflowing = file_of(false), balanced = file_of(true);
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_NE(DecodeJpeg(overflowing.data(), overflowing.size(), &bitmap), Status::Ok);
  EXPECT_STATUS(Status::Ok, DecodeJpeg(balanced.data(), balanced.size(), &bitmap));
  same_answer(overflowing, "DC values past the range");
  same_answer(balanced, "DC values in range");
}

}  // namespace
}  // namespace codeclibs_test
