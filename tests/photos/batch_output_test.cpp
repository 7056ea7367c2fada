// Whole runs over a camera photograph with the output controls: every format at its qualities
// and in its lossless mode, the three metadata choices (where the picture was taken kept or
// gone, the colour profile always kept), and names by the picture's date.
#include <gtest/gtest.h>

#include <utime.h>

#include <ctime>

#include "codec/exif_blocks.h"
#include "engine/output_names.h"
#include "engine/recording_window.h"
#include "engine/run_stamping.h"
#include "photo_fixture.h"
#include "platform/codec/metadata_exif.h"

namespace photos_test {
namespace {

// Drives the stamping engine end to end: a test writes source pictures into a temporary folder,
// sets the output fields of the shared settings, runs the batch and decodes what lands in the
// target folder. The fixture holds settings and run state across the runs of one test, so a field
// set for one run stays in force until it is set again. Output names repeat between runs, so a
// result has to be read before the next run writes to the same path.
constexpr int kWidth = 96, kHeight = 64;

// Two properties tell a place, GPSLatitude and City, and one, dc:rights, does not, so a test can
// see that dropping the location leaves the rest of the packet alone.
const std::string kLocationXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
    "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"><rdf:Description rdf:about=\"\" "
    "xmlns:exif=\"http://ns.adobe.com/exif/1.0/\" xmlns:photoshop=\"http://ns.adobe.com/photoshop/1.0/\" "
    "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" exif:GPSLatitude=\"35,40.1N\" photoshop:City=\"Tokyo\">"
    "<dc:rights>(c) Jane</dc:rights></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";

class BatchOutput : public ::testing::Test {
 protected:
  // The input is the folder itself, so a run takes in whatever pictures a test has put there. A
  // fatal failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_FALSE(folder_.path().empty());
    source_ = folder_.File("in");
    target_ = folder_.File("out");
    std::filesystem::create_directory(source_);
    std::filesystem::create_directory(target_);
    settings_.Inputs = {source_};
    settings_.TargetFolder = target_;
    settings_.OverlayText = "A";
    settings_.OpenTargetWhenDone = 0;
    settings_.AnchorCell = 0;
  }

  // A photograph with GPS in its EXIF, a location in its XMP and a display profile.
  void WriteSource(const std::string& name) {
    auto picture = Picture(kWidth, kHeight, -1);
    codec::ImageMetadata metadata;
    metadata.exif = codeclibs_test::MakeGpsExif(false).bytes;
    metadata.xmp.assign(kLocationXmp.begin(), kLocationXmp.end());
    metadata.icc = DisplayP3Profile();
    ASSERT_TRUE(WritePhoto(source_ + "/" + name, *picture, metadata, codec::kClsidJpegEncoder, 90));
  }

  // The ASSERT leaves this helper and not the calling test, which goes on to check its files after
  // a failed run.
  void Run() {
    RecordingWindow window;
    RunStamping(settings_, state_, window);
    ASSERT_EQ(state_.FailedCount, 0);
  }

  TempFolder folder_;
  std::string source_, target_;
  StampSettings settings_;
  RunState state_;
};

TEST_F(BatchOutput, EveryFormatAtEachQualityAndLossless) {
  WriteSource("photo.jpg");
  struct Case {
    OutputFormat format;
    const char* magic;  // the format's signature
    std::size_t at;     // where it stands: an ISO box's brand at 8, the JPEG XL container's at 4
    bool lossy, lossless;
  };
  const Case cases[] = {
      {OutputFormat::kJpeg, "\xFF\xD8\xFF", 0, true, false}, {OutputFormat::kPng, "\x89PNG", 0, false, false},
      {OutputFormat::kWebp, "RIFF", 0, true, true},          {OutputFormat::kTiff, "II*", 0, false, false},
      {OutputFormat::kBmp, "BM", 0, false, false},           {OutputFormat::kGif, "GIF8", 0, false, false},
      {OutputFormat::kHeic, "heic", 8, true, true},          {OutputFormat::kAvif, "avif", 8, true, true},
      {OutputFormat::kJxl, "JXL ", 4, true, true},
  };
  // The stamped pixels as a lossless format holds them, to compare the lossless modes with.
  settings_.Format = OutputFormat::kPng;
  Run();
  std::unique_ptr<codec::Bitmap> stamped;
  // Decoded into memory now, because the PNG case in the loop below writes to this same path
  // again.
  ASSERT_EQ(codec::CreateBitmapFromFile((target_ + "/Text_photo.png").c_str(), &stamped), codec::Status::Ok);

  for (const Case& c : cases) {
    settings_.Format = c.format;
    const std::string output = target_ + "/Text_photo." + OutputFormatExtension(c.format);
    SCOPED_TRACE(output);
    std::vector<std::size_t> sizes;
    // Lossy formats run twice, so sizes[0] is quality 20 and sizes[1] is 95; the others run once
    // with -1 and get a single entry, which is why the size comparison below is guarded by
    // c.lossy.
    for (int quality : c.lossy ? std::vector<int>{20, 95} : std::vector<int>{-1}) {
      settings_.Quality = quality;
      settings_.Lossless = false;
      Run();
      // Both qualities write to one path, so the bytes are read before the next pass replaces
      // them.
      const Bytes bytes = ReadFileBytes(output);
      sizes.push_back(bytes.size());
      const std::string magic = c.magic;
      ASSERT_GE(bytes.size(), c.at + magic.size());
      EXPECT_EQ(std::string(bytes.begin() + c.at, bytes.begin() + c.at + magic.size()), magic);
      std::unique_ptr<codec::Bitmap> out;
      ASSERT_EQ(codec::CreateBitmapFromFile(output.c_str(), &out), codec::Status::Ok);
      EXPECT_EQ(out->Width(), kWidth);
      EXPECT_EQ(out->Height(), kHeight);
    }
    if (c.lossy) {
      EXPECT_LT(sizes[0], sizes[1]) << "quality 20 against 95";
    }
    if (!c.lossless) continue;
    settings_.Quality = -1;
    settings_.Lossless = true;
    Run();
    std::unique_ptr<codec::Bitmap> out;
    ASSERT_EQ(codec::CreateBitmapFromFile(output.c_str(), &out), codec::Status::Ok);
    // Counts whole pixels at three bytes each, so a failure tells how far the pictures differ. At
    // width 96 the last pixel covers bytes 285 to 287 of a row.
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x)
        differing += std::memcmp(out->Row(y) + 3 * x, stamped->Row(y) + 3 * x, 3) != 0;
    EXPECT_EQ(out->Format(), stamped->Format());
    EXPECT_EQ(differing, 0);
  }
  settings_.Lossless = false;
  settings_.Quality = -1;
}

TEST_F(BatchOutput, MetadataChoicesKeepOrDropTheLocationAndAlwaysTheProfile) {
  WriteSource("photo.jpg");
  // What should survive each choice; gps stands for both the EXIF directory and the XMP latitude.
  // With kNoLocation the EXIF block and the rights text stay, while gps and the city go.
  struct Case {
    MetadataChoice choice;
    bool exif, gps, city, rights;
  };
  constexpr Case cases[] = {
      {MetadataChoice::kAll, true, true, true, true},
      {MetadataChoice::kNoLocation, true, false, false, true},
      {MetadataChoice::kNone, false, false, false, false},
  };
  EXPECT_EQ(StampSettings{}.Metadata, MetadataChoice::kNoLocation);  // what the window and the command line get
  for (const OutputFormat format : {OutputFormat::kSame, OutputFormat::kPng, OutputFormat::kWebp}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(OutputFormatName(format)) + " " + MetadataChoiceName(c.choice));
      settings_.Format = format;
      settings_.Metadata = c.choice;
      Run();
      // With kSame the copy keeps the extension of the JPEG source.
      const std::string output =
          target_ + (format == OutputFormat::kSame ? std::string("/Text_photo.jpg")
                                                   : std::string("/Text_photo.") + OutputFormatExtension(format));
      std::unique_ptr<codec::Bitmap> out;
      ASSERT_EQ(codec::CreateBitmapFromFile(output.c_str(), &out), codec::Status::Ok);
      const codec::ImageMetadata& m = out->Metadata();
      const std::string xmp(m.xmp.begin(), m.xmp.end());
      EXPECT_EQ(!m.exif.empty(), c.exif);
      EXPECT_EQ(codec::UsableSubIfds(m.exif).gps, c.gps);
      EXPECT_EQ(xmp.find("GPSLatitude") != std::string::npos, c.gps);
      EXPECT_EQ(xmp.find("Tokyo") != std::string::npos, c.city);
      EXPECT_EQ(xmp.find("(c) Jane") != std::string::npos, c.rights);
      if (c.exif) {
        const auto texts = codec::ExifIfd0Texts(m.exif.data(), m.exif.size());
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].text, codeclibs_test::kGpsMake);  // the camera stays
      }
      // Compared whole and outside the exif condition, so it holds for kNone as well.
      EXPECT_EQ(m.icc, DisplayP3Profile());
    }
  }
}

TEST_F(BatchOutput, DateNamesComeFromTheExifElseFromTheFile) {
  WriteSource("dated.jpg");
  // Written with empty metadata, so the file's own time is what is left to date it.
  auto picture = Picture(kWidth, kHeight, 0x102030);
  ASSERT_TRUE(WritePhoto(source_ + "/undated.png", *picture, codec::ImageMetadata{}, codec::kClsidPngEncoder));
  std::tm day{};
  // tm_year counts from 1900 and tm_mon from 0, so 121, 2 and 4 give 2021-03-04. At noon, an
  // hour's shift for daylight saving cannot move the date.
  day.tm_year = 2021 - 1900, day.tm_mon = 2, day.tm_mday = 4, day.tm_hour = 12;
  const utimbuf times{std::mktime(&day), std::mktime(&day)};
  ASSERT_EQ(::utime((source_ + "/undated.png").c_str(), &times), 0);
  settings_.NamePattern = "{date}_{stem}.{ext}";
  ASSERT_TRUE(NamesNeedDate(settings_));
  // The same names have to come out with one job and with three. The window is built here, not
  // through Run(), so that its job count can be set.
  for (const int jobs : {1, 3}) {
    SCOPED_TRACE(jobs);
    // Without emptying the folder, files from the first pass would satisfy the existence checks of
    // the second.
    std::filesystem::remove_all(target_);
    std::filesystem::create_directory(target_);
    RecordingWindow window;
    window.jobs = jobs;
    RunStamping(settings_, state_, window);
    // The EXIF block's DateTimeOriginal.
    EXPECT_TRUE(std::filesystem::exists(target_ + "/2026-12-18_dated.jpg"));
    EXPECT_TRUE(std::filesystem::exists(target_ + "/2021-03-04_undated.png"));
    // The state is reused for both passes, so 2 each time also shows that the count starts afresh
    // with a run.
    EXPECT_EQ(state_.StampedCount, 2);
  }
}

}  // namespace
}  // namespace photos_test
