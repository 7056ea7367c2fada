// The BMP Suite: every good file matches its reference rendering, the questionable files that we
// read match theirs, and no bad file crashes or hangs.
#include <filesystem>
#include <thread>

#include "core_test_support.h"
#include "platform/codec/codec.h"

namespace codec_core_test {
namespace {

using codec::PixelFormat;

// One row of the tables below. The file and its reference are paths relative to two different
// folders, and ExpectMatchesReference puts the rest of each path in front.
struct SuiteCase {
  const char* bmp;        // under bmpsuite/
  const char* reference;  // under bmpsuite/html/
  PixelFormat format;     // what the decoder must report
  int tolerance;          // per channel: 0, or 1 for bit fields narrower than 8 bits
};

// Several files share a reference because they hold the same picture in different encodings.
// EveryGoodFileIsListed compares this table with the folder, so a file added to g/ needs a row
// here, and no file may appear twice. The expected format is the decoder's choice, not just the
// file's bit depth: rgb32.bmp is reported as 32-bit RGB but rgb32bf.bmp as 24-bit.
constexpr SuiteCase kGoodFiles[] = {
    {"g/pal1.bmp", "pal1.png", codec::kPixelFormat1bppIndexed, 0},
    {"g/pal1wb.bmp", "pal1.png", codec::kPixelFormat1bppIndexed, 0},
    {"g/pal1bg.bmp", "pal1bg.png", codec::kPixelFormat1bppIndexed, 0},
    {"g/pal4.bmp", "pal4.png", codec::kPixelFormat4bppIndexed, 0},
    {"g/pal4gs.bmp", "pal4gs.png", codec::kPixelFormat4bppIndexed, 0},
    {"g/pal4rle.bmp", "pal4.png", codec::kPixelFormat4bppIndexed, 0},
    {"g/pal8.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8-0.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8gs.bmp", "pal8gs.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8rle.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8w126.bmp", "pal8w126.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8w125.bmp", "pal8w125.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8w124.bmp", "pal8w124.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8topdown.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8nonsquare.bmp", "pal8nonsquare-e.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8os2.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8v4.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/pal8v5.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"g/rgb16.bmp", "rgb16.png", codec::kPixelFormat16bppRGB555, 1},
    {"g/rgb16bfdef.bmp", "rgb16.png", codec::kPixelFormat16bppRGB555, 1},
    {"g/rgb16-565.bmp", "rgb16-565.png", codec::kPixelFormat16bppRGB565, 1},
    {"g/rgb16-565pal.bmp", "rgb16-565.png", codec::kPixelFormat16bppRGB565, 1},
    {"g/rgb24.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"g/rgb24pal.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"g/rgb32.bmp", "rgb24.png", codec::kPixelFormat32bppRGB, 0},
    {"g/rgb32bfdef.bmp", "rgb24.png", codec::kPixelFormat32bppRGB, 0},
    {"g/rgb32bf.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
};

// Questionable files that we read, with the rendering we give them. RLE files that skip pixels
// leave them transparent (the suite's first choice), so they decode as 32-bit ARGB.
constexpr SuiteCase kQuestionableFiles[] = {
    {"q/pal1p1.bmp", "pal1p1.png", codec::kPixelFormat1bppIndexed, 0},
    {"q/pal2.bmp", "pal2.png", codec::kPixelFormat4bppIndexed, 0},
    {"q/pal2color.bmp", "pal2color.png", codec::kPixelFormat4bppIndexed, 0},
    {"q/pal4rletrns.bmp", "pal4rletrns.png", codec::kPixelFormat32bppARGB, 0},
    {"q/pal4rlecut.bmp", "pal4rlecut.png", codec::kPixelFormat32bppARGB, 0},
    {"q/pal8rletrns.bmp", "pal8rletrns.png", codec::kPixelFormat32bppARGB, 0},
    {"q/pal8rlecut.bmp", "pal8rlecut.png", codec::kPixelFormat32bppARGB, 0},
    {"q/pal8offs.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8oversizepal.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2-sz.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2-hs.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2sp.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2v2.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2v2-16.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2v2-sz.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/pal8os2v2-40sz.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
    {"q/rgb16faketrns.bmp", "rgb16.png", codec::kPixelFormat16bppRGB555, 1},
    {"q/rgb16-231.bmp", "rgb16-231.png", codec::kPixelFormat24bppRGB, 1},
    {"q/rgb16-3103.bmp", "rgb16-3103.png", codec::kPixelFormat24bppRGB, 1},
    {"q/rgba16-4444.bmp", "rgba16-4444.png", codec::kPixelFormat32bppARGB, 1},
    {"q/rgba16-5551.bmp", "rgba16-5551.png", codec::kPixelFormat16bppARGB1555, 1},
    {"q/rgba16-1924.bmp", "rgba16-1924.png", codec::kPixelFormat32bppARGB, 1},
    {"q/rgb24largepal.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"q/rgb24prof.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"q/rgb24lprof.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"q/rgb32h52.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"q/rgb32-xbgr.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 0},
    {"q/rgb32fakealpha.bmp", "rgb24.png", codec::kPixelFormat32bppRGB, 0},
    {"q/rgb32-111110.bmp", "rgb24.png", codec::kPixelFormat24bppRGB, 1},
    {"q/rgb32-7187.bmp", "rgb32-7187.png", codec::kPixelFormat24bppRGB, 1},
    {"q/rgba32-1.bmp", "rgba32.png", codec::kPixelFormat32bppARGB, 0},
    {"q/rgba32-2.bmp", "rgba32.png", codec::kPixelFormat32bppARGB, 0},
    {"q/rgba32-1010102.bmp", "rgba32-1010102.png", codec::kPixelFormat32bppARGB, 1},
    {"q/rgba32-81284.bmp", "rgba32-81284.png", codec::kPixelFormat32bppARGB, 1},
    {"q/rgba32-61754.bmp", "rgba32-61754.png", codec::kPixelFormat32bppARGB, 1},
    {"q/rgba32abf.bmp", "rgba32.png", codec::kPixelFormat32bppARGB, 0},
    {"q/rgba32h56.bmp", "rgba32.png", codec::kPixelFormat32bppARGB, 0},
    {"x/ba-bm.bmp", "pal8.png", codec::kPixelFormat8bppIndexed, 0},
};

// Checks the reported format first and then the pixels, both sides as ArgbImage so that indexed
// and direct colour files compare alike. A failed ASSERT returns from here only, so the calling
// loop still goes on to the remaining files, and the trace names the one that failed.
void ExpectMatchesReference(const SuiteCase& c) {
  SCOPED_TRACE(c.bmp);
  std::unique_ptr<codec::Bitmap> bitmap;
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath(std::string("bmpsuite/") + c.bmp).c_str(), &bitmap));
  EXPECT_EQ(bitmap->Format(), c.format) << std::hex << bitmap->Format();
  ArgbImage reference;
  ASSERT_TRUE(LoadReferencePng(CorpusPath(std::string("bmpsuite/html/") + c.reference), &reference));
  const ArgbImage decoded = LockArgb(*bitmap);
  int x = -1, y = -1;
  // Yields the largest difference of any channel and, through x and y, where it lies. One pixel
  // off by 2 in one channel is therefore enough to fail a case whose tolerance is 1.
  const int difference = MaxChannelDifference(decoded, reference, &x, &y);
  // The operands of the message are evaluated only when the check fails, so At is not called with
  // the starting -1 values when the pictures are equal.
  EXPECT_LE(difference, c.tolerance) << "at " << x << "," << y << std::hex << " decoded " << decoded.At(x, y)
                                     << " reference " << reference.At(x, y);
}

TEST(BmpSuite, GoodFilesMatchTheirReferences) {
  PICTORA_NEEDS_CORPUS();
  for (const SuiteCase& c : kGoodFiles) ExpectMatchesReference(c);
}

TEST(BmpSuite, QuestionableFilesWeReadMatchTheirReferences) {
  PICTORA_NEEDS_CORPUS();
  for (const SuiteCase& c : kQuestionableFiles) ExpectMatchesReference(c);
}

// Decodes every good file once on a single thread, then has four threads decode the same files
// five times each, 4 x 5 x 27 = 540 decodes, and compares each result with the first one. State
// shared between decodes would show up as a mismatch.
TEST(BmpSuite, DecodesOnSeveralThreadsAtOnce) {
  PICTORA_NEEDS_CORPUS();
  // Entry i belongs to kGoodFiles[i]. The ASSERT in the loop ends the test on a failed decode, so
  // no entry can be missing when the threads index this list.
  std::vector<ArgbImage> alone;
  for (const SuiteCase& c : kGoodFiles) {
    std::unique_ptr<codec::Bitmap> bitmap;
    ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath(std::string("bmpsuite/") + c.bmp).c_str(), &bitmap));
    alone.push_back(LockArgb(*bitmap));
  }
  // Each thread counts in its own element, so no lock is needed. The vector has its full size
  // before the first thread starts and is not resized afterwards.
  std::vector<int> mismatches(4, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // The thread number is captured by value because the loop variable changes while the threads
    // run. The rest is captured by reference, which holds because the threads are joined before
    // those locals go away.
    threads.emplace_back([&, t] {
      for (int round = 0; round < 5; ++round) {
        for (std::size_t i = 0; i < std::size(kGoodFiles); ++i) {
          std::unique_ptr<codec::Bitmap> bitmap;
          const std::string path = CorpusPath(std::string("bmpsuite/") + kGoodFiles[i].bmp);
          // The status is tested first, so a failed decode counts as a mismatch without its bitmap
          // being dereferenced. The limit is 0 even for files with a tolerance of 1, as the
          // decoder is compared with itself here and not with a reference.
          if (codec::CreateBitmapFromFile(path.c_str(), &bitmap) != codec::Status::Ok ||
              MaxChannelDifference(LockArgb(*bitmap), alone[i]) != 0) {
            ++mismatches[t];
          }
        }
      }
    });
  }
  // All threads must be joined before the counters are read; until then another thread may still
  // be writing them.
  for (std::thread& thread : threads) thread.join();
  for (int m : mismatches) EXPECT_EQ(m, 0);
}

// Works in both directions: each file of the folder must have a row, and the equal totals then
// rule out rows that are repeated or that name no file.
TEST(BmpSuite, EveryGoodFileIsListed) {
  PICTORA_NEEDS_CORPUS();
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CorpusPath("bmpsuite/g"))) {
    // The prefix makes the name comparable with the bmp field, as in "g/pal1.bmp".
    const std::string name = "g/" + entry.path().filename().string();
    bool listed = false;
    for (const SuiteCase& c : kGoodFiles) listed = listed || name == c.bmp;
    EXPECT_TRUE(listed) << name;
    ++count;
  }
  EXPECT_EQ(count, std::size(kGoodFiles));
}

// The rest of q/ (Huffman, RLE24, embedded JPEG/PNG, 64-bit) and every file of b/ either load as
// a sane picture or fail with a status; none may crash, hang or take unbounded memory.
TEST(BmpSuite, OtherFilesLoadOrFailCleanly) {
  PICTORA_NEEDS_CORPUS();
  // The q folder is walked whole, so files from kQuestionableFiles come by again; here only the
  // contract between status and bitmap is checked, not their pixels.
  for (const char* folder : {"bmpsuite/q", "bmpsuite/b"}) {
    for (const auto& entry : std::filesystem::directory_iterator(CorpusPath(folder))) {
      SCOPED_TRACE(entry.path().string());
      // A new, null pointer for each file, so that the null check after a failure speaks about
      // this call and not about an earlier picture.
      std::unique_ptr<codec::Bitmap> bitmap;
      const codec::Status status = codec::CreateBitmapFromFile(entry.path().c_str(), &bitmap);
      if (status == codec::Status::Ok) {
        ASSERT_NE(bitmap, nullptr);
        EXPECT_GT(bitmap->Width(), 0);
        EXPECT_GT(bitmap->Height(), 0);
        LockArgb(*bitmap);  // every pixel readable
      } else {
        EXPECT_EQ(bitmap, nullptr);
      }
    }
  }
}

// Stricter than OtherFilesLoadOrFailCleanly, which walks the same folder but accepts either
// outcome: for these files a successful load is itself the failure.
TEST(BmpSuite, BadFilesThatMustFail) {
  PICTORA_NEEDS_CORPUS();
  for (const char* name : {"b/badbitcount.bmp", "b/badheadersize.bmp", "b/badplanes.bmp", "b/badwidth.bmp",
                           "b/rletopdown.bmp", "b/shortfile.bmp", "b/reallybig.bmp"}) {
    SCOPED_TRACE(name);
    std::unique_ptr<codec::Bitmap> bitmap;
    EXPECT_NE(codec::CreateBitmapFromFile(CorpusPath(std::string("bmpsuite/") + name).c_str(), &bitmap),
              codec::Status::Ok);
  }
}

// Every prefix of files with RLE data, bit fields, an OS/2 header and a profile: each fails with a
// status or decodes, and a prefix that cuts uncompressed rows is refused rather than half-read.
TEST(BmpSuite, TruncatedFilesFailOrDecode) {
  PICTORA_NEEDS_CORPUS();
  for (const char* name : {"g/pal4rle.bmp", "g/pal8rle.bmp", "g/rgb16-565.bmp", "g/pal8os2.bmp", "q/rgb24prof.bmp",
                           "q/rgba32abf.bmp"}) {
    SCOPED_TRACE(name);
    std::FILE* file = std::fopen(CorpusPath(std::string("bmpsuite/") + name).c_str(), "rb");
    ASSERT_NE(file, nullptr);
    // The buffer takes up to 1 MiB and is then cut to the number of bytes actually read, so
    // bytes.size() is the file's length for the loop below.
    std::vector<std::uint8_t> bytes(1 << 20);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    const bool rle = std::string(name).find("rle") != std::string::npos;
    // Tries every seventh length, from the empty prefix upwards. The whole file is not among them,
    // since n stays below its size.
    for (std::size_t n = 0; n < bytes.size(); n += 7) {
      std::unique_ptr<codec::Bitmap> bitmap;
      const codec::Status status = codec::CreateBitmapFromMemory(bytes.data(), n, &bitmap);
      // A prefix must be refused when more than 100 bytes are missing; closer to the end either
      // outcome passes. For a file of 1000 bytes, n = 896 must fail while n = 903 may decode. RLE
      // data is exempt because a cut stream can still give a picture, as the rlecut files show,
      // and rgb24prof.bmp because a profile may follow the rows, so a prefix can hold them all.
      if (!rle && n + 100 < bytes.size() && std::string(name) != "q/rgb24prof.bmp") {
        EXPECT_NE(status, codec::Status::Ok) << n;
      }
      // Reads the pixels of whatever did load, so a picture made from a short file must also be
      // complete in memory.
      if (status == codec::Status::Ok) LockArgb(*bitmap);
    }
  }
}

TEST(BmpSuite, EmbeddedProfileIsKeptNotApplied) {
  PICTORA_NEEDS_CORPUS();
  std::unique_ptr<codec::Bitmap> bitmap;
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath("bmpsuite/q/rgb24prof.bmp").c_str(), &bitmap));
  const std::vector<std::uint8_t>& icc = bitmap->Metadata().icc;
  // The header of an ICC profile is 128 bytes long. This has to be an ASSERT, as the lines below
  // index into those bytes.
  ASSERT_GE(icc.size(), 128u);
  // An ICC profile names its own size in its first four bytes and has "acsp" at byte 36.
  EXPECT_EQ((std::size_t{icc[0]} << 24 | std::size_t{icc[1]} << 16 | std::size_t{icc[2]} << 8 | icc[3]), icc.size());
  EXPECT_EQ(std::string(icc.begin() + 36, icc.begin() + 40), "acsp");

  // The profile of rgb24prof2 would swap red and green back; it is not applied.
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath("bmpsuite/q/rgb24prof2.bmp").c_str(), &bitmap));
  // `icc` above belongs to the first decode, so each later check asks the new bitmap for its
  // metadata again.
  EXPECT_FALSE(bitmap->Metadata().icc.empty());
  ArgbImage reference;
  ASSERT_TRUE(LoadReferencePng(CorpusPath("bmpsuite/html/rgb24.png"), &reference));
  // Here a large difference is the pass. The reference shows the true colours and the file stores
  // red and green exchanged, so a small difference would mean that the profile had been applied.
  EXPECT_GT(MaxChannelDifference(LockArgb(*bitmap), reference), 100);

  // A linked profile is a file name, not a profile.
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath("bmpsuite/q/rgb24lprof.bmp").c_str(), &bitmap));
  EXPECT_TRUE(bitmap->Metadata().icc.empty());
}

TEST(BmpSuite, PaletteIsReportedAsTheFileHoldsIt) {
  PICTORA_NEEDS_CORPUS();
  std::unique_ptr<codec::Bitmap> bitmap;
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath("bmpsuite/g/pal4.bmp").c_str(), &bitmap));
  // The palette keeps the 12 entries of the file and is not filled up to the 16 that four bits
  // could address.
  EXPECT_EQ(bitmap->Palette().Count, 12u);
  // Eight bytes stand ahead of the entries and each entry takes four: 8 + 4 x 12 = 56.
  EXPECT_EQ(bitmap->PaletteSize(), 8u + 4 * 12);
  // The top byte of an entry is its alpha, so every colour must be opaque.
  for (std::uint32_t i = 0; i < bitmap->Palette().Count; ++i) EXPECT_EQ(bitmap->Palette().Entries[i] >> 24, 0xFFu);
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(CorpusPath("bmpsuite/g/pal8-0.bmp").c_str(), &bitmap));
  // In a BMP header a colour count of zero stands for the most the bit depth allows, here 2^8 =
  // 256.
  EXPECT_EQ(bitmap->Palette().Count, 256u);
}

}  // namespace
}  // namespace codec_core_test
