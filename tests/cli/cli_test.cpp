// pictora-cli end to end: options, exit statuses, messages on standard error, parallel jobs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "platform/codec/codec.h"
#include "support/scoped_language.h"

namespace fs = std::filesystem;

namespace {

// Captures what RunCli writes to a stream.
class Capture {
 public:
  Capture() : file_(std::tmpfile()) {}
  // Closing a tmpfile also deletes it, so captures leave nothing on disk.
  ~Capture() { std::fclose(file_); }
  std::FILE* get() { return file_; }
  // Reads from the start each time, so a test can call it for the check and again for the failure
  // message and get the same text.
  std::string Text() {
    std::fflush(file_);
    std::rewind(file_);
    std::string text;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
    return text;
  }

 private:
  // Owned by this object from construction to destruction; get() only lends it to RunCli.
  std::FILE* file_;
};

// Writes a width x height picture with a diagonal colour ramp.
void WritePicture(const fs::path& path, const char16_t* format, int width, int height) {
  std::unique_ptr<codec::Bitmap> bitmap;
  ASSERT_EQ(codec::Bitmap::Create(width, height, codec::kPixelFormat24bppRGB, &bitmap), codec::Status::Ok);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Three bytes for each pixel of the 24-bit format. The address is taken from Row(y) on every
      // row, so no assumption is made about padding between rows.
      std::uint8_t* p = bitmap->Row(y) + 3 * x;
      // The ramp starts at 0 and stays just below 255: with a width of 320 the last column gives
      // 319 * 255 / 320 = 254. The third channel instead wraps round after 255, so the pictures
      // have both smooth areas and sharp edges.
      p[0] = static_cast<std::uint8_t>(x * 255 / width);
      p[1] = static_cast<std::uint8_t>(y * 255 / height);
      p[2] = static_cast<std::uint8_t>((x + y) & 0xFF);
    }
  }
  codec::Guid clsid;
  // The encoder follows the format argument and not the path's extension, so the caller has to
  // keep the two in step.
  ASSERT_TRUE(codec::FindEncoderByDescription(format, &clsid));
  ASSERT_EQ(codec::SaveImageToFile(*bitmap, path.c_str(), clsid, nullptr), codec::Status::Ok);
}

// A missing file reads as empty, so comparing it with a real output fails instead of passing.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Only the input folder is created here. Many tests use root_ itself as an existing target; the
// source folder inside it does no harm, as their runs name the source explicitly.
class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/pictora-cli-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    source_ = root_ / "in";
    fs::create_directory(source_);
  }
  // Removes the outputs as well, as the tests write them below root_.
  void TearDown() override { fs::remove_all(root_); }

  // Six pictures of several formats and sizes, plus a file that is no picture.
  void FillSource() {
    WritePicture(source_ / "a.jpg", u"JPEG", 320, 200);
    WritePicture(source_ / "b.png", u"PNG", 200, 300);
    WritePicture(source_ / "c.bmp", u"BMP", 150, 150);
    WritePicture(source_ / "d.jpg", u"JPEG", 640, 480);
    // Also serves as the watermark image in the test of parallel jobs.
    WritePicture(source_ / "e.png", u"PNG", 90, 60);
    WritePicture(source_ / "f.tif", u"TIFF", 120, 80);
    // It must not count as found or failed, so the summaries expect six files and not seven.
    std::ofstream(source_ / "notes.txt") << "not a picture";
  }

  // Each run gets new captures, so out_ and err_ hold the latest run's text alone; read them
  // before calling Run again.
  int Run(std::vector<std::string> args) {
    out_ = std::make_unique<Capture>();
    err_ = std::make_unique<Capture>();
    return RunCli("pictora-cli", args, out_->get(), err_->get());
  }

  fs::path root_, source_;
  std::unique_ptr<Capture> out_, err_;
};

TEST(CliOptionsTest, ParsesEveryOptionForm) {
  CliOptions o;
  std::string error;
  // Mixes the spellings a value may have: joined with "=", as the next argument, and as a next
  // argument that itself begins with a dash, such as -12.5.
  ASSERT_TRUE(ParseCliOptions({"--text=水印", "--font", "黑体", "--size", "24", "--bold", "--color",
                               "ff8000", "--anchor", "bottom-right", "--angle", "-12.5",
                               "--transparency=30", "--jobs", "3", "--memory", "1.5G", "--", "-in", "out"},
                              &o, &error))
      << error;
  EXPECT_EQ(o.text, "水印");
  EXPECT_EQ(o.font_face, "黑体");
  // A size without a percent sign is in points.
  EXPECT_DOUBLE_EQ(o.font_points, 24);
  EXPECT_TRUE(o.bold);
  // The option is written RRGGBB and stored with red in the lowest byte: ff8000 has red FF, green
  // 80 and blue 00, which gives 0x0080FF.
  EXPECT_EQ(o.color, 0x0080FFu);  // 0x00BBGGRR
  EXPECT_EQ(o.anchor_cell, 8);
  EXPECT_DOUBLE_EQ(o.angle, -12.5);
  EXPECT_EQ(o.transparency, 30);
  EXPECT_EQ(o.jobs, 3);
  // 1.5G is 1.5 * 2^30 bytes, written as 3 * 2^29 to stay in whole numbers: 1610612736.
  EXPECT_EQ(o.memory_bytes, 3ull << 29);
  EXPECT_EQ(o.inputs, std::vector<std::string>{"-in"});  // after "--" a leading dash is a folder name
  EXPECT_EQ(o.target_folder, "out");
}

TEST(CliOptionsTest, RejectsBadUsage) {
  // The reasons are fragments of the English messages, so the language has to be fixed before
  // parsing.
  const ScopedLanguage english(shell::Language::kEnglish);
  struct Case {
    std::vector<std::string> args;
    const char* reason;
  };
  // Apart from the one under test, the arguments of a case are meant to be valid, so that the
  // expected reason is the one reported. Giving neither --text nor --image and giving both lead to
  // the same message.
  const Case cases[] = {
      {{"in", "out"}, "exactly one of --text"},
      {{"--text", "a", "--image", "b", "in", "out"}, "exactly one of --text"},
      {{"--text", "a", "in"}, "INPUT... and TARGET_DIR"},
      {{"--text", "a", "--format", "ico", "in", "out"}, "--format"},
      {{"--text", "a", "--quality", "0", "in", "out"}, "--quality"},
      {{"--text", "a", "--format", "png", "--quality", "80", "in", "out"}, "not png"},
      {{"--text", "a", "--format", "jpeg", "--lossless", "in", "out"}, "not jpeg"},
      {{"--text", "a", "--quality", "80", "--lossless", "in", "out"}, "exclude"},
      {{"--text", "a", "--name", "{stem}/{ext}", "in", "out"}, "'/'"},
      {{"--text", "a", "--name", "{size}.jpg", "in", "out"}, "'{size}'"},
      {{"--text", "a", "--name", "{stem", "in", "out"}, "'{stem'"},
      {{"--text", "a", "--existing", "keep", "in", "out"}, "--existing"},
      {{"--text", "a", "--metadata", "some", "in", "out"}, "--metadata"},
      {{"--text", "a", "--jpeg-path", "coefficients", "in", "out"}, "--jpeg-path"},
      {{"--text", "a", "--shard", "4/4", "in", "out"}, "--shard"},
      {{"--text", "a", "--shard", "1", "in", "out"}, "--shard"},
      {{"--text", "a", "--preset", "/nonexistent/p.toml", "in", "out"}, "cannot read the preset"},
      {{"--text", "a", "--transparency", "101", "in", "out"}, "--transparency"},
      {{"--text", "a", "--anchor", "middle", "in", "out"}, "--anchor"},
      {{"--text", "a", "--color", "12345", "in", "out"}, "--color"},
      {{"--text", "a", "--at", "10", "in", "out"}, "--at"},
      {{"--text", "a", "--memory", "lots", "in", "out"}, "--memory"},
      {{"--text", "a", "--at", "1,2", "--tile", "in", "out"}, "exclude"},
      {{"--text", "a", "--frobnicate", "in", "out"}, "unknown option"},
      {{"--text"}, "needs a value"},
      {{"--text", "a", "--bold=yes", "in", "out"}, "takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    // New options for every case, so a value set before an earlier refusal cannot affect this one.
    CliOptions o;
    std::string error;
    EXPECT_FALSE(ParseCliOptions(c.args, &o, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

TEST(CliOptionsTest, FittedStampOptionsFillTheSettings) {
  CliOptions o;
  std::string error;
  // After C++ has read the literal, the text is a\nb\\n. The first \n becomes a line break; the
  // double backslash becomes a single one, and the n after it stays a letter.
  ASSERT_TRUE(ParseCliOptions({"--text", "a\\nb\\\\n", "--size", "12.5%", "--margin=3%", "--outline", "2:ff0000",
                               "--shadow", "3,-4,5:404040", "in", "out"},
                              &o, &error))
      << error;
  StampSettings settings;
  ApplyCliOptions(o, &settings);
  EXPECT_EQ(settings.OverlayText, "a\nb\\n");
  EXPECT_DOUBLE_EQ(settings.SizePercent, 12.5);
  EXPECT_DOUBLE_EQ(settings.MarginPercent, 3);
  EXPECT_EQ(settings.OutlineWidth, 2);
  // Red, ff0000 on the command line, ends up in the lowest byte, just as for the text colour.
  EXPECT_EQ(settings.OutlineColor, 0x0000FFu);
  EXPECT_TRUE(settings.Shadow);
  EXPECT_EQ(settings.ShadowX, 3);
  EXPECT_EQ(settings.ShadowY, -4);
  EXPECT_EQ(settings.ShadowBlur, 5);
  EXPECT_EQ(settings.ShadowColor, 0x404040u);

  // Without them the settings keep the program's own stamp; points stay points.
  ASSERT_TRUE(ParseCliOptions({"--text", "C:\\temp", "--size", "24", "--margin", "35", "--shadow", "2,2", "in", "out"},
                              &o, &error));
  // The same options and settings are used again on purpose: the zeros expected below replace
  // 12.5, 3, 2 and 5 from the first half, so a value left over from the earlier parse would be
  // caught.
  ApplyCliOptions(o, &settings);
  EXPECT_EQ(settings.OverlayText, "C:\\temp") << "a backslash before anything else stays";
  // Zero means that no percentage was given; the size in points is then the one in o.font_points.
  EXPECT_DOUBLE_EQ(settings.SizePercent, 0);
  EXPECT_DOUBLE_EQ(o.font_points, 24);
  EXPECT_EQ(settings.MarginPixels, 35);
  EXPECT_DOUBLE_EQ(settings.MarginPercent, 0);
  EXPECT_EQ(settings.OutlineWidth, 0);
  // The shadow was given as offsets only, so blur and colour fall back to 0.
  EXPECT_EQ(settings.ShadowBlur, 0);
  EXPECT_EQ(settings.ShadowColor, 0u);
  // A separate object, because the settings above have already been filled in twice.
  StampSettings defaults;
  EXPECT_EQ(defaults.MarginPixels, 20);
  EXPECT_FALSE(defaults.Shadow);

  // Each value lies just past a limit or has the wrong shape. A size of 0% and one of 101% are
  // both refused, as are a margin of 51%, a negative blur, a colour of five digits and a shadow
  // with one or four numbers.
  const std::vector<std::string> rejected[] = {
      {"--size", "0%"},          {"--size", "101%"},    {"--size", "%"},        {"--margin", "51%"},
      {"--margin", "-1"},        {"--outline", "201"},  {"--outline", "2:red"}, {"--shadow", "3"},
      {"--shadow", "1,2,3,4"},   {"--shadow", "1,2,-1"}, {"--shadow", "1,x"},   {"--shadow", "1,2:12345"},
  };
  for (const auto& option : rejected) {
    SCOPED_TRACE(option[0] + " " + option[1]);
    std::vector<std::string> args = {"--text", "a"};
    args.insert(args.end(), option.begin(), option.end());
    args.insert(args.end(), {"in", "out"});
    EXPECT_FALSE(ParseCliOptions(args, &o, &error));
    // The message has to name the option at fault, which also shows that the refusal came from it
    // and not from the arguments around it.
    EXPECT_NE(error.find(option[0]), std::string::npos) << error;
  }
}

TEST(CliOptionsTest, JpegPathFillsTheEngineSetting) {
  CliOptions o;
  std::string error;
  StampSettings settings;
  for (const auto& [given, path] : {std::pair{"auto", JpegPath::kAuto}, std::pair{"pixels", JpegPath::kPixels}}) {
    SCOPED_TRACE(given);
    ASSERT_TRUE(ParseCliOptions({"--text", "a", "--jpeg-path", given, "in", "out"}, &o, &error)) << error;
    // The setting is first given the opposite value, so the expectation can hold only if
    // ApplyCliOptions really writes it.
    settings.JpegCopies = path == JpegPath::kAuto ? JpegPath::kPixels : JpegPath::kAuto;
    ApplyCliOptions(o, &settings);
    EXPECT_EQ(settings.JpegCopies, path);
  }
  ASSERT_TRUE(ParseCliOptions({"--text", "a", "in", "out"}, &o, &error)) << error;
  // The loop ended with kPixels, so finding kAuto here shows that leaving the option out resets
  // the setting instead of keeping the old one.
  ApplyCliOptions(o, &settings);
  EXPECT_EQ(settings.JpegCopies, JpegPath::kAuto);
}

TEST(CliOptionsTest, AnchorNamesAndNumbers) {
  // Cells are numbered by rows from the top left, 3 * row + column, so bottom-right is 3 * 2 + 2 =
  // 8. Names and plain numbers are both accepted, and center has two spellings.
  const std::pair<const char*, int> cases[] = {{"top-left", 0}, {"top", 1},    {"top-right", 2},
                                               {"left", 3},     {"center", 4}, {"centre", 4},
                                               {"right", 5},    {"bottom-left", 6}, {"bottom", 7},
                                               {"bottom-right", 8}, {"0", 0},  {"8", 8}};
  for (const auto& [text, cell] : cases) {
    SCOPED_TRACE(text);
    int parsed = -1;
    EXPECT_TRUE(ParseAnchor(text, &parsed));
    EXPECT_EQ(parsed, cell);
  }
  int parsed = -1;
  // 8 is the last cell, so 9 and -1 are the nearest numbers outside the grid.
  EXPECT_FALSE(ParseAnchor("9", &parsed));
  EXPECT_FALSE(ParseAnchor("-1", &parsed));
}

TEST_F(CliTest, HelpAndVersionSucceed) {
  // Help and version share the status of a full success, although nothing is stamped.
  EXPECT_EQ(Run({"--help"}), kExitAllStamped);
  EXPECT_NE(out_->Text().find("--create-target"), std::string::npos);
  EXPECT_EQ(Run({"--version"}), kExitAllStamped);
  EXPECT_NE(out_->Text().find("pictora-cli"), std::string::npos);
  EXPECT_EQ(Run({"--bogus"}), kExitUsage);
  // A usage error points to --help on standard error. The option's name is the same in both
  // languages, so no language needs to be set.
  EXPECT_NE(err_->Text().find("--help"), std::string::npos);
}

TEST_F(CliTest, StampsEveryPictureAndSkipsOthers) {
  const ScopedLanguage english(shell::Language::kEnglish);
  FillSource();
  const fs::path target = root_ / "out";
  // The target does not exist yet, so without --create-target this run would be refused.
  EXPECT_EQ(Run({"--text", "Pictora 水印", "--jobs", "2", "--create-target", source_, target}),
            kExitAllStamped)
      << err_->Text();
  for (const char* name : {"a.jpg", "b.png", "c.bmp", "d.jpg", "e.png", "f.tif"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(fs::exists(target / (std::string("Text_") + name)));
  }
  EXPECT_FALSE(fs::exists(target / "Text_notes.txt"));
  // The text file is absent from all three counts: a file that is no picture is passed over and
  // not treated as a failure.
  EXPECT_NE(err_->Text().find("6 found, 6 stamped, 0 failed"), std::string::npos) << err_->Text();
}

TEST_F(CliTest, RejectedInputsGiveTheWindowsMessagesAndStatusTwo) {
  // With good pictures in the source, each refusal below can come only from the one argument that
  // is wrong. The language is left unset, so the messages are the Chinese ones.
  FillSource();
  const fs::path missing = root_ / "no" / "such" / "folder";
  // The target is missing and --create-target was not given: no question, an error that names
  // the folder and what to pass; the run does not start, nothing is created.
  EXPECT_EQ(Run({"--text", "x", source_, missing}), kExitUsage);
  // The whole of standard error is compared, so an extra line, such as a summary of a run that
  // should not have started, fails the test.
  EXPECT_EQ(err_->Text(), "Stampora -\t警告: 目标文件夹不存在：" + missing.string() +
                              "\n加上 --create-target 即可新建它（及缺少的上级文件夹）。\n");
  EXPECT_FALSE(fs::exists(missing));

  EXPECT_EQ(Run({"--text", "x", root_ / "nowhere", root_}), kExitUsage);
  EXPECT_NE(err_->Text().find("源文件夹无效！"), std::string::npos) << err_->Text();

  EXPECT_EQ(Run({"--text", "", source_, root_}), kExitUsage);
  EXPECT_NE(err_->Text().find("请输入一段用作水印的文字！"), std::string::npos);

  // The extension suggests a picture but the content cannot be decoded, so the watermark is
  // refused when it is opened.
  std::ofstream(root_ / "bad.png") << "not a picture at all";
  EXPECT_EQ(Run({"--image", root_ / "bad.png", source_, root_}), kExitUsage);
  EXPECT_NE(err_->Text().find("无法打开水印图片"), std::string::npos) << err_->Text();

  const fs::path empty = root_ / "empty";
  fs::create_directory(empty);
  // An existing but empty folder is refused with status two, not reported as a success with no
  // files.
  EXPECT_EQ(Run({"--text", "x", empty, root_}), kExitUsage);
  EXPECT_NE(err_->Text().find("源文件夹为空"), std::string::npos);
}

TEST_F(CliTest, FailedFilesGiveStatusOne) {
  const ScopedLanguage english(shell::Language::kEnglish);
  // An .ico file decodes but has no encoder, so its stamped copy cannot be written.
  WritePicture(source_ / "a.png", u"PNG", 64, 64);
  fs::copy_file(source_ / "a.png", source_ / "b.ico");
  // One good file and one bad: the run carries on past the failure, and the status tells it apart
  // from a refused run.
  EXPECT_EQ(Run({"--text", "x", source_, root_}), kExitSomeFailed) << err_->Text();
  EXPECT_NE(err_->Text().find("2 found, 1 stamped, 1 failed"), std::string::npos) << err_->Text();
  // The line break is part of the match, so the reason must end the line with nothing added after
  // it.
  EXPECT_NE(err_->Text().find("b.ico: no encoder for its extension\n"), std::string::npos) << err_->Text();
  EXPECT_FALSE(fs::exists(root_ / "Text_b.ico"));
}

TEST_F(CliTest, ParallelJobsWriteTheSameBytesAsOneJob) {
  FillSource();
  // The overlays cover tiled and turned text, anchored text, and a tiled, turned and partly
  // transparent image, so several ways of drawing are compared between one job and four.
  const std::vector<std::vector<std::string>> overlays = {
      {"--text", "平铺 Tile", "--tile", "--angle", "30", "--bold"},
      {"--text", "Pictora", "--anchor", "bottom-right", "--underline"},
      {"--image", (source_ / "e.png").string(), "--tile", "--angle", "-20", "--transparency", "40"},
  };
  for (const auto& overlay : overlays) {
    SCOPED_TRACE(overlay[1]);
    const fs::path one = root_ / "one", four = root_ / "four";
    // Both folders are emptied for each overlay; otherwise outputs of the previous one would still
    // be there under the same names and could hide a file that was not written.
    fs::remove_all(one);
    fs::remove_all(four);
    fs::create_directory(one);
    fs::create_directory(four);
    auto args = overlay;
    args.insert(args.end(), {"--jobs", "1", source_.string(), one.string()});
    ASSERT_EQ(Run(args), kExitAllStamped) << err_->Text();
    args = overlay;
    args.insert(args.end(), {"--jobs", "4", source_.string(), four.string()});
    ASSERT_EQ(Run(args), kExitAllStamped) << err_->Text();
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(one)) {
      SCOPED_TRACE(entry.path().filename().string());
      // A file missing from the second folder reads as empty and so counts as a difference.
      EXPECT_EQ(ReadFile(entry.path()), ReadFile(four / entry.path().filename()));
      ++compared;
    }
    // Without this count, an empty first folder would skip the loop and the test would pass
    // without comparing anything.
    EXPECT_EQ(compared, 6);
  }
}

TEST_F(CliTest, WarnsWhenTheAngleCannotApply) {
  const ScopedLanguage english(shell::Language::kEnglish);
  FillSource();
  EXPECT_EQ(Run({"--text", "x", "--anchor", "top-left", "--angle", "30", source_, root_}),
            kExitAllStamped);
  EXPECT_NE(err_->Text().find("warning: the angle is not applied"), std::string::npos);
  // The target already holds the copies from the first run, and the run still counts as a full
  // success. In the center the angle applies, so no warning may appear.
  EXPECT_EQ(Run({"--text", "x", "--anchor", "center", "--angle", "30", source_, root_}),
            kExitAllStamped);
  EXPECT_EQ(err_->Text().find("warning"), std::string::npos);
}

TEST_F(CliTest, QuietPrintsNothingOnSuccess) {
  FillSource();
  EXPECT_EQ(Run({"--text", "x", "--quiet", source_, root_}), kExitAllStamped);
  EXPECT_EQ(err_->Text(), "");
  // Both streams are checked, so the summary cannot simply have moved to the other one.
  EXPECT_EQ(out_->Text(), "");
}

}  // namespace

namespace {

TEST_F(CliTest, RelativeFoldersAreTakenFromTheWorkingFolder) {
  FillSource();
  const fs::path before = fs::current_path();
  fs::current_path(root_);
  // Two missing levels, made and out, are created below the working folder, and the source is
  // relative as well.
  const int status = Run({"--text", "x", "--create-target", "in", "made/out"});
  // Put back before any expectation, since the setting is shared by the whole process and TearDown
  // removes root_.
  fs::current_path(before);
  EXPECT_EQ(status, kExitAllStamped) << err_->Text();
  EXPECT_TRUE(fs::exists(root_ / "made" / "out" / "Text_a.jpg"));
}

}  // namespace
