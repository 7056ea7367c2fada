// The BMP encoder through SaveImageToFile: lossless round trips of every format it keeps, the
// conversion of the others, and the failures of saving.
#include <signal.h>
#include <sys/resource.h>

#include <cstring>
#include <fstream>

#include "core_test_support.h"
#include "platform/codec/codec.h"

namespace codec_core_test {
namespace {

using codec::Bitmap;
using codec::PixelFormat;
using codec::Status;

// Looks an encoder up by its description. The size call comes first because the list is written
// into one block of bytes that the caller provides. An unknown name marks the test as failed and
// gives the null id, which SaveImageToFile refuses.
codec::Guid EncoderClsid(const std::string& description) {
  std::uint32_t count = 0, size = 0;
  EXPECT_EQ(codec::GetImageEncodersSize(&count, &size), Status::Ok);
  std::vector<std::uint8_t> block(size);
  auto* records = reinterpret_cast<codec::ImageCodecInfo*>(block.data());
  EXPECT_EQ(codec::GetImageEncoders(count, size, records), Status::Ok);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string name;
    // Narrowing each unit to a char is enough for plain ASCII descriptions such as "BMP".
    for (const char16_t* c = records[i].FormatDescription; *c; ++c) name.push_back(static_cast<char>(*c));
    if (name == description) return records[i].Clsid;
  }
  ADD_FAILURE() << "no encoder " << description;
  return codec::kGuidNull;
}

// A 5x3 picture (odd width, so rows need padding) filled with varied bytes and, for indexed
// formats, a palette of `colours` entries that every index stays within.
std::unique_ptr<Bitmap> Pattern(PixelFormat format, std::uint32_t colours = 0) {
  std::unique_ptr<Bitmap> bitmap;
  EXPECT_EQ(Bitmap::Create(5, 3, format, &bitmap), Status::Ok);
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::uint32_t seed = 12345;
  for (int y = 0; y < 3; ++y) {
    for (std::uint64_t i = 0; i < codec::RowBytes(5, format); ++i) {
      // Unsigned arithmetic wraps at 32 bits by definition. The byte is taken from bits 16 to 23
      // because the low bits of such a generator repeat after a short period.
      seed = seed * 1103515245 + 12345;
      bitmap->Row(y)[i] = static_cast<std::uint8_t>(seed >> 16);
    }
  }
  if (colours > 0) {
    codec::ColorPalette palette;
    palette.Count = colours;
    // Entry 1 becomes 0xFF112335. At entry 255 the sum is 0x0112222B, longer than 24 bits, but the
    // extra bit falls into the alpha byte, which is set anyway: 0xFF12222B.
    for (std::uint32_t i = 0; i < colours; ++i) palette.Entries[i] = 0xFF000000u | (i * 0x010305u + 0x102030u);
    bitmap->SetPalette(palette);
  }
  return bitmap;
}

class BmpEncoder : public TempDirTest {
 protected:
  // Saves and reads back under one fixed name, so each call replaces the file of the one before.
  // The result stays null when nothing could be decoded, so callers assert on it before using it.
  std::unique_ptr<Bitmap> RoundTrip(const Bitmap& bitmap) {
    const std::string path = PathOf("round.bmp");
    EXPECT_EQ(codec::SaveImageToFile(bitmap, path.c_str(), EncoderClsid("BMP"), nullptr), Status::Ok);
    std::unique_ptr<Bitmap> back;
    EXPECT_EQ(codec::CreateBitmapFromFile(path.c_str(), &back), Status::Ok);
    return back;
  }
};

struct RoundTripCase {
  const char* name;
  PixelFormat format;
  // Number of palette entries, or 0 for a format without a palette.
  std::uint32_t colours;
  PixelFormat read_back;  // the format the file decodes to
  bool same_bytes;        // rows come back byte for byte
};

// Formats that do not come back as themselves end as 24bpp without alpha or as 32bpp ARGB with it.
// Their rows are laid out differently after the trip, so same_bytes is false and only the pixel
// comparison applies.
constexpr RoundTripCase kRoundTrips[] = {
    {"1bpp", codec::kPixelFormat1bppIndexed, 2, codec::kPixelFormat1bppIndexed, true},
    {"4bpp", codec::kPixelFormat4bppIndexed, 16, codec::kPixelFormat4bppIndexed, true},
    {"8bpp", codec::kPixelFormat8bppIndexed, 256, codec::kPixelFormat8bppIndexed, true},
    {"16bpp 555", codec::kPixelFormat16bppRGB555, 0, codec::kPixelFormat16bppRGB555, true},
    {"16bpp 565", codec::kPixelFormat16bppRGB565, 0, codec::kPixelFormat16bppRGB565, true},
    {"16bpp 1555", codec::kPixelFormat16bppARGB1555, 0, codec::kPixelFormat16bppARGB1555, true},
    {"24bpp", codec::kPixelFormat24bppRGB, 0, codec::kPixelFormat24bppRGB, true},
    {"32bpp RGB", codec::kPixelFormat32bppRGB, 0, codec::kPixelFormat24bppRGB, false},
    {"32bpp ARGB", codec::kPixelFormat32bppARGB, 0, codec::kPixelFormat32bppARGB, true},
    {"32bpp PARGB", codec::kPixelFormat32bppPARGB, 0, codec::kPixelFormat32bppARGB, false},
    {"16bpp grey", codec::kPixelFormat16bppGrayScale, 0, codec::kPixelFormat24bppRGB, false},
    {"48bpp", codec::kPixelFormat48bppRGB, 0, codec::kPixelFormat24bppRGB, false},
    {"64bpp ARGB", codec::kPixelFormat64bppARGB, 0, codec::kPixelFormat32bppARGB, false},
    {"64bpp PARGB", codec::kPixelFormat64bppPARGB, 0, codec::kPixelFormat32bppARGB, false},
};

TEST_F(BmpEncoder, RoundTripsKeepEveryPixel) {
  for (const RoundTripCase& c : kRoundTrips) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Bitmap> original = Pattern(c.format, c.colours);
    std::unique_ptr<Bitmap> back = RoundTrip(*original);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->Format(), c.read_back) << std::hex << back->Format();
    ASSERT_EQ(back->Width(), 5);
    ASSERT_EQ(back->Height(), 3);
    if (c.same_bytes) {
      for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(std::memcmp(back->Row(y), original->Row(y), codec::RowBytes(5, c.format)), 0) << "row " << y;
      }
    }
    if (c.colours > 0) {
      EXPECT_EQ(back->Palette().Count, c.colours);
      // Four bytes for each entry, and only the entries in use are compared.
      EXPECT_EQ(std::memcmp(back->Palette().Entries.data(), original->Palette().Entries.data(), 4 * c.colours), 0);
    }
    // Both sides are brought to 32-bit ARGB first, which makes different formats comparable. The
    // allowed difference is 0, so the file must hold the same 8-bit values that reading the
    // original directly gives.
    EXPECT_EQ(MaxChannelDifference(LockArgb(*back), LockArgb(*original)), 0);
  }
}

TEST_F(BmpEncoder, ColourProfileTravelsWithAnAlphaBitmap) {
  std::unique_ptr<Bitmap> original = Pattern(codec::kPixelFormat32bppARGB);
  // Twelve bytes in all, matching the length in the first four: an ICC profile begins with its own
  // size, highest byte first.
  original->Metadata().icc = {0, 0, 0, 12, 'p', 'r', 'o', 'f', 'i', 'l', 'e', '!'};
  std::unique_ptr<Bitmap> back = RoundTrip(*original);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->Metadata().icc, original->Metadata().icc);
}

TEST_F(BmpEncoder, AnAlphaMaskWithEveryAlphaZeroReadsOpaque) {
  std::unique_ptr<Bitmap> original = Pattern(codec::kPixelFormat32bppARGB);
  for (int y = 0; y < 3; ++y) {
    // Byte 3 of each pixel is the alpha, after blue, green and red.
    for (int x = 0; x < 5; ++x) original->Row(y)[4 * x + 3] = 0;
  }
  std::unique_ptr<Bitmap> back = RoundTrip(*original);
  ASSERT_NE(back, nullptr);
  // The format differs from a saved 32bpp RGB picture, which the round-trip table expects back as
  // 24bpp.
  EXPECT_EQ(back->Format(), codec::kPixelFormat32bppRGB);
  const ArgbImage image = LockArgb(*back);
  const ArgbImage colours = LockArgb(*original);
  for (int y = 0; y < 3; ++y) {
    // The colours must survive and only the alpha is replaced: 0x00123456 has to read as
    // 0xFF123456.
    for (int x = 0; x < 5; ++x) EXPECT_EQ(image.At(x, y), colours.At(x, y) | 0xFF000000u);
  }
}

TEST_F(BmpEncoder, SavingFailsWithoutLeavingAFile) {
  std::unique_ptr<Bitmap> bitmap = Pattern(codec::kPixelFormat24bppRGB);
  const codec::Guid bmp = EncoderClsid("BMP");
  // No encoder has the null id or a decoder's id.
  EXPECT_EQ(codec::SaveImageToFile(*bitmap, PathOf("a.bmp").c_str(), codec::kGuidNull, nullptr),
            Status::InvalidParameter);
  // This id names the format, not the encoder, so it is refused although it belongs to BMP.
  EXPECT_EQ(codec::SaveImageToFile(*bitmap, PathOf("a.bmp").c_str(), codec::kImageFormatBMP, nullptr),
            Status::InvalidParameter);
  EXPECT_FALSE(std::filesystem::exists(PathOf("a.bmp")));
  // Only the failure is checked here, not which status a missing folder gives.
  EXPECT_NE(codec::SaveImageToFile(*bitmap, PathOf("no/such/folder/a.bmp").c_str(), bmp, nullptr), Status::Ok);

  // A folder that may not be written to; the temporary folder itself is opened to everyone so
  // that an unprivileged process can reach it.
  namespace fs = std::filesystem;
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directory(PathOf("read-only"));
  // Reading and entering stay allowed while creating a file does not, so the save gets as far as
  // opening its target.
  fs::permissions(PathOf("read-only"), fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
  const std::string target = PathOf("read-only/a.bmp");
  // The superuser is not held back by permission bits, so the save has to run without those
  // rights. The lambda hands the status back as an int, and it is compared as one.
  const int status = RunUnprivileged([&] {
    return static_cast<int>(codec::SaveImageToFile(*bitmap, target.c_str(), bmp, nullptr));
  });
  EXPECT_EQ(status, static_cast<int>(Status::AccessDenied));
  EXPECT_FALSE(fs::exists(target));
}

TEST_F(BmpEncoder, AFullDiskIsAFailure) {
  // A file-size limit makes writes fail as a full disk does, inside our own folder.
  std::unique_ptr<Bitmap> bitmap;
  // 64 * 64 * 3 gives 12288 bytes of pixels, far above the limit of 1000 set below, so the write
  // cannot fit.
  ASSERT_CODEC_OK(Bitmap::Create(64, 64, codec::kPixelFormat24bppRGB, &bitmap));
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
  // special rights.
  limit.rlim_cur = 1000;
  // Passing the limit raises SIGXFSZ, which by default ends the process. Once it is ignored, the
  // write returns an error that the encoder can report.
  void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The status is kept and checked only after the limit and the handler are restored, since the
  // limit covers every file the process writes, the test's own output included.
  const Status status = codec::SaveImageToFile(*bitmap, PathOf("full.bmp").c_str(), EncoderClsid("BMP"), nullptr);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(status, Status::Win32Error);
  // The part written before the limit was reached must be gone as well.
  EXPECT_FALSE(std::filesystem::exists(PathOf("full.bmp")));
}

TEST_F(BmpEncoder, WritesTheUsualHeaders) {
  const std::string path = PathOf("header.bmp");
  ASSERT_CODEC_OK(codec::SaveImageToFile(*Pattern(codec::kPixelFormat8bppIndexed, 7), path.c_str(),
                                         EncoderClsid("BMP"), nullptr));
  std::ifstream in(path, std::ios::binary);
  // The extra parentheses around the first argument keep the compiler from reading this line as a
  // function declaration.
  const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The file header of 14 bytes plus the info header of 40. This must be an ASSERT because the
  // reads below index into that range.
  ASSERT_GE(file.size(), 54u);
  // Header fields are stored with the lowest byte first.
  auto u32 = [&](std::size_t at) { return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24; };
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32(2), file.size());
  EXPECT_EQ(u32(10), 14u + 40 + 4 * 7);  // pixels right after the 7-entry colour table
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(u32(22), 3u);  // positive height: bottom-up
  EXPECT_EQ(u32(46), 7u);  // colours used
  // The pixels start at 14 + 40 + 28 = 82, so the whole file has 82 + 24 = 106 bytes.
  EXPECT_EQ(file.size(), u32(10) + 3 * 8);  // 5 bytes per row padded to 8
}

}  // namespace
}  // namespace codec_core_test
