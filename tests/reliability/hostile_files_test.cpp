// Hostile picture files: headers that claim gigantic pictures, the damaged files of the BMP Suite
// and PngSuite, truncated copies of every good file and good headers over random bodies. Each is
// decoded in a child process with an alarm, so a crash or a hang shows as the child's end and
// names the input; each must give a failure status or a clean picture.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/raster_image.h"
#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"
#include "reliability/child_process.h"
#include "support/corpus.h"
#include "reliability/hostile_builders.h"
#include "support/animation.h"

namespace {

namespace fs = std::filesystem;
using hostile::Bytes;
using hostile::Put;
using hostile::PutBig32;
using hostile::PutLittle16;
using hostile::PutLittle32;
using hostile::PngChunk;

const fs::path kCorpus = pictora_test::CorpusDir();

Bytes ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A PNG whose header claims width x height RGB pixels, with a little image data.
Bytes PngClaiming(std::uint32_t width, std::uint32_t height) {
  Bytes out;
  Put(out, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
  Bytes header;
  PutBig32(header, width), PutBig32(header, height), Put(header, {8, 2, 0, 0, 0});
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", {0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01});
  PngChunk(out, "IEND", {});
  return out;
}

// A PNG header whose last bytes start a chunk that claims `length` bytes: too few bytes are left
// for the whole chunk, enough for its length and type.
Bytes PngEndingInAChunkClaiming(std::uint32_t length) {
  Bytes out = PngClaiming(32, 32);
  out.resize(8 + 25);  // signature and IHDR
  PutBig32(out, length);
  out.insert(out.end(), {'i', 'T', 'X', 't', 0x7D, 0x60, 0x82});
  return out;
}

// A GIF with a logical screen of screen_w x screen_h and one frame of frame_w x frame_h at
// (left, top), a two-entry colour map and a few bytes of image data.
Bytes GifClaiming(unsigned screen_w, unsigned screen_h, unsigned left, unsigned top, unsigned frame_w, unsigned frame_h) {
  Bytes out;
  Put(out, {'G', 'I', 'F', '8', '9', 'a'});
  PutLittle16(out, screen_w), PutLittle16(out, screen_h), Put(out, {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF});
  Put(out, {0x2C});
  PutLittle16(out, left), PutLittle16(out, top), PutLittle16(out, frame_w), PutLittle16(out, frame_h), Put(out, {0});
  Put(out, {2, 2, 0x4C, 0x01, 0, 0x3B});
  return out;
}

struct TiffEntry {
  unsigned tag, type;
  std::uint32_t value;
};

// A little-endian TIFF whose first directory holds `entries` (one value each), with 16 bytes of
// strip data at offset 200.
Bytes TiffWith(std::initializer_list<TiffEntry> entries) {
  Bytes out;
  Put(out, {'I', 'I', 42, 0});
  PutLittle32(out, 8);
  PutLittle16(out, static_cast<unsigned>(entries.size()));
  for (const TiffEntry& e : entries) PutLittle16(out, e.tag), PutLittle16(out, e.type), PutLittle32(out, 1), PutLittle32(out, e.value);
  PutLittle32(out, 0);
  out.resize(216, 0x55);
  return out;
}

// Claims width x height 8-bit grey pixels, uncompressed, in one strip.
Bytes TiffClaiming(std::uint32_t width, std::uint32_t height) {
  return TiffWith({{256, 4, width}, {257, 4, height}, {258, 3, 8}, {259, 3, 1}, {262, 3, 1},
                   {273, 4, 200}, {277, 3, 1}, {278, 4, height}, {279, 4, 16}});
}

// Claims width x height LZW-compressed RGB pixels of one bit per sample (read through libtiff's
// RGBA reader), in strips of 105 rows of which only the first has data.
Bytes TiffRgbaClaiming(std::uint32_t width, std::uint32_t height) {
  return TiffWith({{256, 4, width}, {257, 4, height}, {259, 3, 5}, {262, 3, 2}, {273, 4, 200},
                   {277, 3, 3}, {278, 4, 105}, {279, 4, 16}});
}

// A small picture written with the codec's own encoder `clsid` (HEIC, AVIF or JPEG XL here).
Bytes Encoded(const codec::Guid& clsid, int width, int height, bool alpha, bool lossless = false) {
  std::unique_ptr<codec::Bitmap> picture;
  codec::Bitmap::Create(width, height, alpha ? codec::kPixelFormat32bppARGB : codec::kPixelFormat24bppRGB, &picture);
  const int bytes = alpha ? 4 : 3;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width * bytes; ++x) picture->Row(y)[x] = static_cast<std::uint8_t>(x * 7 + y * 13);
  codec::EncoderParameters parameters;
  parameters.lossless = lossless;
  const std::string path = (fs::temp_directory_path() / ("pictora-hostile-" + std::to_string(::getpid()))).string();
  if (codec::SaveImageToFile(*picture, path.c_str(), clsid, &parameters) != codec::Status::Ok) return {};
  Bytes file = ReadAll(path);
  fs::remove(path);
  return file;
}

std::size_t Find(const Bytes& file, const char* type) {
  const auto at = std::search(file.begin(), file.end(), type, type + 4);
  return at == file.end() ? 0 : static_cast<std::size_t>(at - file.begin());
}

void SetBig32(Bytes& file, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// A HEIF file of ours whose image-size property claims width x height.
Bytes HeifClaiming(const codec::Guid& clsid, std::uint32_t width, std::uint32_t height) {
  Bytes file = Encoded(clsid, 64, 64, false);
  const std::size_t ispe = Find(file, "ispe");
  if (ispe == 0) return {};
  SetBig32(file, ispe + 8, width), SetBig32(file, ispe + 12, height);  // after the box's version and flags
  return file;
}

// A HEIC file of ours (odd sides: a grid wrapper crops it) whose grid claims a 65535 x 65535 canvas.
Bytes HeifGridClaimingTheMost() {
  Bytes file = Encoded(codec::kClsidHeifEncoder, 13, 7, false);
  const std::size_t idat = Find(file, "idat");
  if (idat == 0) return {};
  // The grid's description: version, flags (16-bit sizes), rows - 1, columns - 1, width, height.
  const std::size_t grid = idat + 4;
  file[grid + 1] = 0;
  for (int i = 4; i < 8; ++i) file[grid + i] = 0xFF;
  return file;
}

// A HEIF file of ours whose first item's data claims 2 GB: libheif takes that much before
// reading it.
Bytes HeifItemClaimingTwoGigabytes() {
  Bytes file = Encoded(codec::kClsidAvifEncoder, 64, 64, false);
  const std::size_t iloc = Find(file, "iloc");
  if (iloc == 0) return {};
  std::size_t p = iloc + 4;  // version, flags
  const int version = file[p];
  const int offset_size = file[p + 4] >> 4, length_size = file[p + 4] & 15, base_size = file[p + 5] >> 4;
  const int index_size = version >= 1 ? file[p + 5] & 15 : 0;
  p += 6 + (version < 2 ? 2 : 4);  // the item count
  p += (version < 2 ? 2 : 4) + (version >= 1 ? 2 : 0) + 2 + base_size + 2 + index_size + offset_size;
  if (length_size != 4) return {};
  SetBig32(file, p, 0x7FFFFFFF);
  return file;
}

// A JPEG XL codestream whose size header claims side x side and whose metadata is the default.
Bytes JxlClaiming(std::uint32_t side) {
  Bytes out = {0xFF, 0x0A};
  std::uint64_t bits = 0;
  int count = 0;
  auto put = [&](std::uint64_t value, int n) { bits |= value << count, count += n; };
  put(0, 1);             // not a multiple of 8
  put(2, 2);             // the height in 18 bits
  put(side - 1, 18);
  put(1, 3);             // aspect 1:1, the width follows the height
  put(1, 1);             // image metadata all default
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  return out;
}

// AddressSanitizer keeps one shadow byte for every eight bytes allocated, touched or not: where
// it runs, a picture within the decode budget costs up to that much on top.
#if defined(__SANITIZE_ADDRESS__)
constexpr long kSanitizerShadowKb = static_cast<long>(codec::kMaxDecodedBytes / 8 / 1024);
#else
constexpr long kSanitizerShadowKb = 0;
#endif
constexpr long kMemoryLimitKb = 100 * 1024 + kSanitizerShadowKb;

// The calling process's peak address-space size so far (VmPeak), in kilobytes; -1 when unknown.
long PeakAddressSpaceKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmPeak:", 0) == 0) return std::strtol(line.c_str() + 7, nullptr, 10);
  return -1;
}

TEST(ReliabilityHostileFiles, DecompressionBombsAreRefusedWithLittleMemory) {
  struct Case {
    const char* what;
    Bytes file;
    // Whether the claimed picture fits the decode budget, so that its memory may be asked for
    // (and must then cost nothing until the decoder writes it); otherwise the claim is refused
    // before any memory is asked for.
    bool within_budget;
  };
  // GIF and JPEG sides are 16 bits: they claim the most they can.
  const Case cases[] = {
      {"PNG 100000 x 100000", PngClaiming(100000, 100000), false},
      {"PNG 60000 x 60000", PngClaiming(60000, 60000), false},
      {"PNG 15000 x 15000 in a few bytes of image data", PngClaiming(15000, 15000), false},
      {"PNG ending in the start of a 1 GiB chunk", PngEndingInAChunkClaiming(0x40000039), false},
      {"GIF 65535 x 65535", GifClaiming(65535, 65535, 0, 0, 65535, 65535), false},
      {"GIF frame far off a small screen", GifClaiming(13, 7, 0, 61696, 3328, 1792), true},
      {"TIFF 100000 x 100000", TiffClaiming(100000, 100000), false},
      {"TIFF 60000 x 60000", TiffClaiming(60000, 60000), false},
      {"TIFF of compressed strips claiming 1793 x 47879", TiffRgbaClaiming(1793, 47879), true},
      {"JPEG 65535 x 65535", hostile::JpegHeaderOnly(65535, 65535), false},
      {"JPEG 18000 x 18000 in a few hundred bytes", hostile::JpegHeaderOnly(18000, 18000), false},
      {"progressive JPEG 16000 x 16000 of 500 near-empty scans", hostile::JpegOfManyScans(16000, 16000, 500), false},
      {"HEIC 60000 x 60000", HeifClaiming(codec::kClsidHeifEncoder, 60000, 60000), false},
      {"AVIF 100000 x 100000", HeifClaiming(codec::kClsidAvifEncoder, 100000, 100000), false},
      {"HEIC grid of 65535 x 65535", HeifGridClaimingTheMost(), false},
      {"AVIF item data of 2 GB", HeifItemClaimingTwoGigabytes(), false},
      {"JPEG XL 60000 x 60000", JxlClaiming(60000), false},
      {"JPEG XL 8000 x 8000", JxlClaiming(8000), true},
  };
  std::string folder = (fs::temp_directory_path() / "pictora-bombs-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_FALSE(c.file.empty());
    const std::string path = folder + "/bomb";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    struct Growth {
      long resident_kb = -1;
      long address_space_kb = -1;
    } growth;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const ChildOutcome outcome = RunInChild(
        [&] {
          const long resident = PeakRssKb();
          const long address_space = PeakAddressSpaceKb();
          CRasterImage image;
          const bool loaded = SUCCEEDED(image.Load(path.c_str()));
          const Growth measured = {PeakRssKb() - resident, PeakAddressSpaceKb() - address_space};
          (void)!::write(pipe_fds[1], &measured, sizeof measured);
          return loaded ? 1 : 0;
        },
        {.time_limit_seconds = 30});
    ::close(pipe_fds[1]);
    ASSERT_EQ(::read(pipe_fds[0], &growth, sizeof growth), static_cast<ssize_t>(sizeof growth));
    ::close(pipe_fds[0]);
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.status, 0) << "the picture was loaded";
    EXPECT_LT(growth.resident_kb, kMemoryLimitKb) << "peak resident memory grew by " << growth.resident_kb << " KB";
    if (!c.within_budget) {
      EXPECT_LT(growth.address_space_kb, 100 * 1024) << "memory asked for: " << growth.address_space_kb << " KB";
    }
  }
  fs::remove_all(folder);
}

TEST(ReliabilityHostileFiles, FrameBombsAreRefusedBeforeTheirFramesTakeMemory) {
  // 80 frames of a 2000 x 2000 canvas claim 1.28 GB in a few kilobytes: the animation passes the
  // decode budget, and its first frame (16 MB) is all that is decoded.
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"GIF of 80 frames on a 2000 x 2000 screen", pictora_test::GifOfTinyFrames(2000, 2000, 80)},
      {"WebP of 80 frames on a 2000 x 2000 canvas", pictora_test::WebpOfTinyFrames(2000, 2000, 80)},
  };
  std::string folder = (fs::temp_directory_path() / "pictora-frame-bombs-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = folder + "/bomb";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(c.file.data()), static_cast<std::streamsize>(c.file.size()));
    codec::ImageHeader header;
    ASSERT_EQ(codec::ReadImageHeader(path.c_str(), &header), codec::Status::Ok);
    EXPECT_EQ(header.Frames, 1u) << "the header says what the decoder gives";
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const ChildOutcome outcome = RunInChild(
        [&] {
          const long address_space = PeakAddressSpaceKb();
          CRasterImage image;
          const bool loaded = SUCCEEDED(image.Load(path.c_str()));
          const long growth = PeakAddressSpaceKb() - address_space;
          (void)!::write(pipe_fds[1], &growth, sizeof growth);
          return loaded ? image.GetFrameCount() : 0;
        },
        {.time_limit_seconds = 30});
    ::close(pipe_fds[1]);
    long growth_kb = -1;
    ASSERT_EQ(::read(pipe_fds[0], &growth_kb, sizeof growth_kb), static_cast<ssize_t>(sizeof growth_kb));
    ::close(pipe_fds[0]);
    ASSERT_TRUE(outcome.exited) << "signal " << outcome.signal;
    EXPECT_EQ(outcome.status, 1) << "frames loaded";
    EXPECT_LT(growth_kb, 100 * 1024) << "memory asked for: " << growth_kb << " KB";
  }
  fs::remove_all(folder);
}

struct Input {
  std::string what;
  Bytes bytes;
};

// Decodes every input in a child with a time limit, and reads its header as a file (the header
// read goes by the file itself). The child notes the index of the input it starts on in memory
// shared with the parent, so that a crash or a hang names the input.
void DecodeAllInChild(const std::vector<Input>& inputs) {
  void* shared = ::mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* current = static_cast<volatile std::uint32_t*>(shared);
  *current = UINT32_MAX;
  const ChildOutcome outcome = RunInChild(
      [&] {
        const int file = ::memfd_create("hostile", MFD_CLOEXEC);
        const std::string path = "/proc/self/fd/" + std::to_string(file);
        for (std::uint32_t i = 0; i < inputs.size(); ++i) {
          *current = i;
          if (::ftruncate(file, 0) == 0 &&
              ::pwrite(file, inputs[i].bytes.data(), inputs[i].bytes.size(), 0) == static_cast<ssize_t>(inputs[i].bytes.size())) {
            codec::ImageHeader header;
            codec::ReadImageHeader(path.c_str(), &header);
          }
          std::unique_ptr<codec::Bitmap> bitmap;
          if (codec::CreateBitmapFromMemory(inputs[i].bytes.data(), inputs[i].bytes.size(), &bitmap) != codec::Status::Ok)
            continue;
          // A clean decode reads back whole, every frame of an animation.
          for (std::size_t k = 0; k <= bitmap->Frames().size(); ++k) {
            codec::Bitmap& frame = k == 0 ? *bitmap : *bitmap->Frames()[k - 1];
            codec::BitmapData data;
            if (codec::BitmapLockBits(frame, nullptr, codec::kImageLockModeRead, codec::kPixelFormat32bppARGB, &data) !=
                codec::Status::Ok)
              continue;
            const auto* bottom_row = static_cast<const std::uint8_t*>(data.Scan0) +
                                     static_cast<std::ptrdiff_t>(data.Height - 1) * data.Stride;
            volatile std::uint8_t last = bottom_row[data.Width * 4 - 1];
            (void)last;
            codec::BitmapUnlockBits(frame, &data);
          }
        }
        return 0;
      },
      {.time_limit_seconds = 240});
  const std::uint32_t last = *current;
  ::munmap(shared, sizeof(std::uint32_t));
  const std::string at = last < inputs.size() ? inputs[last].what : "(none)";
  EXPECT_TRUE(outcome.exited && outcome.status == 0)
      << "the child ended by signal " << outcome.signal << " while decoding " << at;
  EXPECT_EQ(last + 1, inputs.size());
}

std::vector<fs::path> FilesOf(const fs::path& folder, const std::string& prefix = "") {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    const std::string extension = entry.path().extension().string();
    if ((extension == ".bmp" || extension == ".png") && name.rfind(prefix, 0) == 0) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(ReliabilityHostileFiles, DamagedSuiteFilesFailOrDecodeCleanly) {
  PICTORA_NEEDS_CORPUS();
  std::vector<Input> inputs;
  for (const fs::path& path : FilesOf(kCorpus / "bmpsuite" / "b")) inputs.push_back({path.string(), ReadAll(path)});
  const std::size_t bmp_count = inputs.size();
  for (const fs::path& path : FilesOf(kCorpus / "pngsuite", "x")) inputs.push_back({path.string(), ReadAll(path)});
  ASSERT_GT(bmp_count, 10u);
  ASSERT_GT(inputs.size() - bmp_count, 10u);
  DecodeAllInChild(inputs);

  // Through the raster image too, from the files themselves; the PngSuite x files are all
  // broken and must be refused.
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(inputs[i].what);
    CRasterImage image;
    const HRESULT hr = image.Load(inputs[i].what.c_str());
    if (i >= bmp_count) {
      EXPECT_TRUE(FAILED(hr));
    }
  }
}

std::vector<fs::path> GoodCorpusFiles() {
  std::vector<fs::path> files;
  for (const char* folder : {"g", "q"})
    for (const fs::path& path : FilesOf(kCorpus / "bmpsuite" / folder)) files.push_back(path);
  for (const fs::path& path : FilesOf(kCorpus / "pngsuite"))
    if (path.filename().string()[0] != 'x') files.push_back(path);
  return files;
}

TEST(ReliabilityHostileFiles, TruncatedCopiesOfGoodFilesFailOrDecodeCleanly) {
  PICTORA_NEEDS_CORPUS();
  std::vector<Input> inputs;
  for (const fs::path& path : GoodCorpusFiles()) {
    const Bytes whole = ReadAll(path);
    for (std::size_t length : {std::size_t{1}, std::size_t{8}, std::size_t{20}, std::size_t{33}, std::size_t{60},
                               whole.size() / 3, whole.size() / 2, whole.size() - 1}) {
      if (length == 0 || length >= whole.size()) continue;
      inputs.push_back({path.string() + " cut to " + std::to_string(length), Bytes(whole.begin(), whole.begin() + length)});
    }
  }
  ASSERT_GT(inputs.size(), 1000u);
  DecodeAllInChild(inputs);
}

TEST(ReliabilityHostileFiles, GoodHeadersOverRandomBodiesFailOrDecodeCleanly) {
  PICTORA_NEEDS_CORPUS();
  constexpr std::size_t kHeaderBytes = 64;
  std::mt19937 random(20261218);
  std::vector<Input> inputs;
  for (const fs::path& path : GoodCorpusFiles()) {
    Bytes file = ReadAll(path);
    if (file.size() <= kHeaderBytes) continue;
    for (int variant = 0; variant < 2; ++variant) {
      for (std::size_t i = kHeaderBytes; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(random());
      inputs.push_back({path.string() + " random body " + std::to_string(variant), file});
    }
  }
  ASSERT_GT(inputs.size(), 300u);
  DecodeAllInChild(inputs);
}

TEST(ReliabilityHostileFiles, HeifAndJpegXlCutAndOverRandomBodiesFailOrDecodeCleanly) {
  struct Kind {
    const char* name;
    Bytes file;
  };
  const Kind kinds[] = {
      {"HEIC", Encoded(codec::kClsidHeifEncoder, 40, 24, true)},
      {"HEIC lossless", Encoded(codec::kClsidHeifEncoder, 13, 7, false, true)},
      {"AVIF", Encoded(codec::kClsidAvifEncoder, 40, 24, true)},
      {"AVIF lossless", Encoded(codec::kClsidAvifEncoder, 13, 7, false, true)},
      {"JPEG XL lossless", Encoded(codec::kClsidJxlEncoder, 40, 24, true)},
  };
  std::mt19937 random(20261219);
  std::vector<Input> inputs;
  for (const Kind& kind : kinds) {
    ASSERT_GT(kind.file.size(), 100u) << kind.name;
    const Bytes& whole = kind.file;
    for (std::size_t length = 1; length < whole.size(); length += std::max<std::size_t>(1, whole.size() / 97)) {
      inputs.push_back({std::string(kind.name) + " cut to " + std::to_string(length), Bytes(whole.begin(), whole.begin() + length)});
    }
    for (int variant = 0; variant < 40; ++variant) {
      Bytes damaged = whole;
      // Some bytes changed anywhere past the signature: the header's sizes and the coded data alike.
      for (int n = 0; n < 1 + variant % 8; ++n) damaged[12 + random() % (damaged.size() - 12)] = static_cast<std::uint8_t>(random());
      inputs.push_back({std::string(kind.name) + " damaged " + std::to_string(variant), damaged});
    }
  }
  DecodeAllInChild(inputs);
}

TEST(ReliabilityHostileFiles, AnimationsCutAndOverRandomBodiesFailOrDecodeCleanly) {
  // Four frames of 40 x 24: a pattern, a box moved in, the same again, then a hole.
  std::vector<pictora_test::FramePixels> frames(4, pictora_test::FramePixels(40 * 24));
  for (int k = 0; k < 4; ++k)
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 40; ++x) {
        const bool box = k >= 1 && x >= 10 + k && x < 20 + k && y >= 5 && y < 12;
        const bool hole = k == 3 && x < 6 && y < 6;
        frames[k][y * 40 + x] = hole ? 0 : box ? 0xFFFFFF00u : 0xFF000000u | static_cast<std::uint32_t>(x * 6 << 16 | y * 10 << 8 | 0x40);
      }
  const auto animation = pictora_test::MakeAnimation(40, 24, frames, {50, 60, 70, 80}, 0);
  struct Kind {
    const char* name;
    codec::Guid encoder;
  };
  std::mt19937 random(20261220);
  std::vector<Input> inputs;
  for (const Kind& kind : {Kind{"animated GIF", codec::kClsidGifEncoder}, Kind{"animated WebP", codec::kClsidWebpEncoder}}) {
    const std::string path = (fs::temp_directory_path() / ("pictora-animation-" + std::to_string(::getpid()))).string();
    ASSERT_EQ(codec::SaveImageToFile(*animation, path.c_str(), kind.encoder, nullptr), codec::Status::Ok);
    const Bytes whole = ReadAll(path);
    fs::remove(path);
    ASSERT_GT(whole.size(), 100u) << kind.name;
    for (std::size_t length = 1; length < whole.size(); length += std::max<std::size_t>(1, whole.size() / 97)) {
      inputs.push_back({std::string(kind.name) + " cut to " + std::to_string(length), Bytes(whole.begin(), whole.begin() + length)});
    }
    for (int variant = 0; variant < 40; ++variant) {
      Bytes damaged = whole;
      for (int n = 0; n < 1 + variant % 8; ++n) damaged[12 + random() % (damaged.size() - 12)] = static_cast<std::uint8_t>(random());
      inputs.push_back({std::string(kind.name) + " damaged " + std::to_string(variant), damaged});
    }
  }
  DecodeAllInChild(inputs);
}

}  // namespace
