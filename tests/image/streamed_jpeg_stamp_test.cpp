// StreamedJpegStamp: bands of a JPEG decoded, stamped and coded while the file is read give the
// file that Load, the same change on the whole picture and Save give; a failure on the way
// leaves no output and no temporary file; only the files whose rows it reads as Load does open.
#include <signal.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdint>

#include "codec/jpeg_writer.h"
#include "image/image_fixtures.h"
#include "image/streamed_jpeg_stamp.h"

namespace {

using image_test::Bytes;
using image_test::ReadFile;
using image_test::WriteFile;

// The change the tests lay: every byte of the picture's pixel (x, y) mixed with its place, so
// that a band laid at the wrong rows, or rows coded twice or left out, changes the file.
void Mark(std::uint8_t* row, int width, int y) {
  for (int x = 0; x < width * 3; ++x) row[x] = static_cast<std::uint8_t>(row[x] ^ ((x * 7 + y * 13) & 0x3F));
}

// The band stamp: the band read back from its scratch copy (so the copy must hold the band),
// marked as its rows lie in the picture; the rows past the picture's are filled, which must not
// reach the file.
bool MarkBand(CRasterImage& band, CRasterImage& scratch, int top, int rows) {
  if (FAILED(StreamedJpegStamp::CopyPixels(band, scratch))) return false;
  for (int y = 0; y < band.GetHeight(); ++y) {
    std::uint8_t* out = band.GetBits() + std::ptrdiff_t{y} * band.GetPitch();
    const std::uint8_t* in = scratch.GetBits() + std::ptrdiff_t{y} * scratch.GetPitch();
    for (int x = 0; x < band.GetWidth() * 3; ++x) out[x] = y < rows ? in[x] : 0xFF;
    if (y < rows) Mark(out, band.GetWidth(), top + y);
  }
  return true;
}

Bytes JpegWithExif(codeclibs_test::JpegRecipe recipe, int width, int height) {
  Bytes app1 = {'E', 'x', 'i', 'f', 0, 0};
  const Bytes exif = codeclibs_test::TestExif(1);
  app1.insert(app1.end(), exif.begin(), exif.end());
  recipe.markers.push_back({JPEG_APP0 + 1, app1});
  return codeclibs_test::TexturedJpeg(recipe, width, height);
}

class StreamedJpegStampTest : public image_test::TempFolderTest {
 protected:
  // The file Load, Mark on every row and Save write.
  Bytes WholeCopy(const std::string& source, const SaveOptions* options) {
    CRasterImage image;
    EXPECT_EQ(image.Load(source.c_str()), S_OK);
    for (int y = 0; y < image.GetHeight(); ++y)
      Mark(image.GetBits() + std::ptrdiff_t{y} * image.GetPitch(), image.GetWidth(), y);
    const std::string path = Path("whole.jpg");
    EXPECT_EQ(image.Save(path.c_str(), codec::kGuidNull, nullptr, options), S_OK);
    return ReadFile(path);
  }
};

struct CopyCase {
  const char* name;
  int width, height;
  int sampling;  // luma factor: 2 (4:2:0) or 1 (4:4:4)
  bool progressive, exif, with_options;
};

constexpr CopyCase kCopies[] = {
    {"several bands, the last one short", 1003, 3 * StreamedJpegStamp::kBandRows + 37, 2, false, true, false},
    {"one band exactly, 4:4:4", 640, StreamedJpegStamp::kBandRows, 1, false, false, true},
    {"more bands than are held, progressive", 320, 9 * StreamedJpegStamp::kBandRows + 1, 2, true, true, true},
    {"a single row", 1500, 1, 2, false, false, false},
};

TEST_F(StreamedJpegStampTest, BandsGiveTheFileOfTheWholePicture) {
  SaveOptions options;
  options.Encoder.quality = 77;
  options.Metadata = MetadataChoice::kNone;
  for (const CopyCase& c : kCopies) {
    SCOPED_TRACE(c.name);
    codeclibs_test::JpegRecipe recipe = codeclibs_test::Recipe(JCS_RGB, JCS_YCbCr, c.sampling, c.progressive);
    const std::string source = Path("source.jpg"), output = Path("streamed.jpg");
    WriteFile(source, c.exif ? JpegWithExif(recipe, c.width, c.height)
                             : codeclibs_test::TexturedJpeg(recipe, c.width, c.height));
    const SaveOptions* chosen = c.with_options ? &options : nullptr;
    StreamedJpegStamp stream;
    ASSERT_EQ(stream.Open(source.c_str()), S_OK);
    EXPECT_EQ(stream.GetWidth(), c.width);
    EXPECT_EQ(stream.GetHeight(), c.height);
    StreamedJpegStamp::End end = StreamedJpegStamp::End::kNotSaved;
    SaveFailure failure{SaveFailure::Kind::kNoPicture, 0};
    ASSERT_EQ(stream.StampAndSave(MarkBand, output.c_str(), chosen, &end, &failure), S_OK);
    EXPECT_EQ(end, StreamedJpegStamp::End::kSaved);
    EXPECT_EQ(failure.kind, SaveFailure::Kind::kNone);
    EXPECT_TRUE(ReadFile(output) == WholeCopy(source, chosen));
  }
}

TEST_F(StreamedJpegStampTest, AFailureOnTheWayLeavesTheOutputAsItWas) {
  const std::string source = Path("source.jpg"), output = Path("out.jpg");
  WriteFile(source, codeclibs_test::TexturedJpeg(codeclibs_test::Recipe(JCS_RGB, JCS_YCbCr, 2), 900,
                                                 6 * StreamedJpegStamp::kBandRows));
  const Bytes earlier = {'e', 'a', 'r', 'l', 'i', 'e', 'r'};
  struct FailureCase {
    const char* name;
    bool stamp_fails;       // the stamp of the third band fails
    rlim_t file_limit;      // bytes any file may reach (RLIM_INFINITY: no limit)
    StreamedJpegStamp::End end;
    SaveFailure::Kind kind;
    int error;
  };
  const FailureCase cases[] = {
      {"the stamp cannot be laid", true, RLIM_INFINITY, StreamedJpegStamp::End::kNotStamped,
       SaveFailure::Kind::kWriteFailed, 0},
      {"the file cannot grow", false, 20000, StreamedJpegStamp::End::kNotSaved, SaveFailure::Kind::kWriteFailed, EFBIG},
  };
  // A write past the limit fails with EFBIG instead of ending the process.
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &previous), 0);
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(output, earlier);
    StreamedJpegStamp stream;
    ASSERT_EQ(stream.Open(source.c_str()), S_OK);
    const auto stamp = [&](CRasterImage& band, CRasterImage& scratch, int top, int rows) {
      return !(c.stamp_fails && top == 2 * StreamedJpegStamp::kBandRows) && MarkBand(band, scratch, top, rows);
    };
    struct rlimit kept {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &kept), 0);
    struct rlimit limited = kept;
    limited.rlim_cur = c.file_limit;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    StreamedJpegStamp::End end = StreamedJpegStamp::End::kSaved;
    SaveFailure failure;
    const HRESULT saved = stream.StampAndSave(stamp, output.c_str(), nullptr, &end, &failure);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &kept), 0);
    EXPECT_EQ(saved, E_FAIL);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(failure.kind, c.kind);
    if (c.error != 0) {
      EXPECT_EQ(failure.error, c.error);
    }
    EXPECT_TRUE(ReadFile(output) == earlier);
    EXPECT_EQ(Names(root_), (std::vector<std::string>{"out.jpg", "source.jpg"}));
  }
  ::sigaction(SIGXFSZ, &previous, nullptr);
}

TEST_F(StreamedJpegStampTest, OpensOnlyColourJpegsShownAsStored) {
  using codeclibs_test::Recipe;
  using codeclibs_test::TexturedJpeg;
  struct OpenCase {
    const char* name;
    Bytes bytes;
    HRESULT opened;
  };
  const Bytes colour = TexturedJpeg(Recipe(JCS_RGB, JCS_YCbCr, 2), 96, 64);
  const OpenCase cases[] = {
      {"colour 4:2:0", colour, S_OK},
      {"colour 4:2:2, progressive", TexturedJpeg(Recipe(JCS_RGB, JCS_YCbCr, 2, true), 96, 64), S_OK},
      {"cut short", Bytes(colour.begin(), colour.begin() + static_cast<std::ptrdiff_t>(colour.size() / 2)), S_OK},
      {"turned by its EXIF orientation", TexturedJpeg(Recipe(JCS_RGB, JCS_YCbCr, 2), 96, 64, 6), E_FAIL},
      {"greyscale", TexturedJpeg(codeclibs_test::kGrey, 96, 64), E_FAIL},
      {"CMYK", codeclibs_test::WriteJpeg(codeclibs_test::kCmyk, {0, 40, 80, 0}, {200, 0, 0, 30}), E_FAIL},
      {"YCCK", codeclibs_test::WriteJpeg(codeclibs_test::kYcck, {0, 40, 80, 0}, {200, 0, 0, 30}), E_FAIL},
      {"the header alone", Bytes(colour.begin(), colour.begin() + 40), E_FAIL},
      {"no JPEG", Bytes{'G', 'I', 'F', '8', '9', 'a', 0, 0}, E_FAIL},
      {"empty", Bytes{}, E_FAIL},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path("file.jpg");
    WriteFile(path, c.bytes);
    StreamedJpegStamp stream;
    EXPECT_EQ(stream.Open(path.c_str()), c.opened);
  }
  StreamedJpegStamp missing;
  EXPECT_EQ(missing.Open(Path("missing.jpg").c_str()), E_FAIL);
}

}  // namespace
