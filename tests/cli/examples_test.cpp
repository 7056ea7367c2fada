// The README's examples of the fitted stamp, each run through the command line on a generated
// picture: every option changes the stamped copy against the same command without it. With
// PICTORA_SCREENSHOT_DIR set, the copies are also written there (docs/option_*.png, the pictures
// of the README).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "platform/codec/codec.h"

namespace fs = std::filesystem;

namespace {

// A pale winter sky over a dark ridge: light and dark ground for outlines and shadows.
void WriteLandscape(const fs::path& path) {
  // At 480 by 300 the ridge line stays between 51% and 73% of the height, rows 153 to 219, so a
  // stamp in a top corner lies on sky and one in a bottom corner on the ridge.
  constexpr int kWidth = 480, kHeight = 300;
  std::unique_ptr<codec::Bitmap> bitmap;
  // A failing ASSERT leaves only this function, which must return void for that. Since SetUp calls
  // it, the fatal failure still keeps the test body from running.
  ASSERT_EQ(codec::Bitmap::Create(kWidth, kHeight, codec::kPixelFormat24bppRGB, &bitmap), codec::Status::Ok);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      std::uint8_t* p = bitmap->Row(y) + 3 * x;
      const double ridge = kHeight * (0.62 + 0.08 * std::sin(x * 0.021) + 0.03 * std::sin(x * 0.093));
      // The sky lightens downwards as t grows from 0. At y = 0 the three bytes are 195, 190 and
      // 155; at y = 150, where t is 0.5, they are 215, 207 and 185.
      const double t = static_cast<double>(y) / kHeight;
      if (y < ridge) {
        p[0] = static_cast<std::uint8_t>(235 - 40 * (1 - t)), p[1] = static_cast<std::uint8_t>(225 - 35 * (1 - t));
        p[2] = static_cast<std::uint8_t>(215 - 60 * (1 - t));
      } else {
        p[0] = 70, p[1] = 85, p[2] = 60;
      }
    }
  }
  codec::Guid clsid;
  ASSERT_TRUE(codec::FindEncoderByDescription(u"PNG", &clsid));
  ASSERT_EQ(codec::SaveImageToFile(*bitmap, path.c_str(), clsid, nullptr), codec::Status::Ok);
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives an empty string rather than an error, so callers have to
  // check for that.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class ExamplesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so the pattern must be a writable
    // array and not a pointer to a literal.
    char pattern[] = "/tmp/pictora-examples-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    fs::create_directory(root_ / "in");
    WriteLandscape(root_ / "in" / "landscape.png");
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs pictora-cli with `options` into a folder of its own; the stamped copy's bytes.
  std::string Stamp(std::vector<std::string> options, const std::string& folder) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The arguments go onto this function's own copy of the options, with the source and target
    // folders last. The target does not exist yet, hence --create-target.
    options.insert(options.end(), {"--quiet", "--create-target", (root_ / "in").string(), (root_ / folder).string()});
    // EXPECT rather than ASSERT lets a failed run go on to close both temporary files, and ASSERT
    // could not be used in a function that returns a string.
    EXPECT_EQ(RunCli("pictora-cli", options, out, err), kExitAllStamped);
    std::fclose(out);
    std::fclose(err);
    // The prefix of the copy's name follows from the first option, so each list of options must
    // begin with --image or --text.
    const fs::path stamped = root_ / folder / (options[0] == "--image" ? "Image_landscape.png" : "Text_landscape.png");
    return ReadFile(stamped);
  }

  fs::path root_;
};

TEST_F(ExamplesTest, EachOptionShowsInItsExample) {
  const std::string logo = std::string(PICTORA_SOURCE_DIR) + "/data/pictora.png";
  struct Example {
    const char* picture;          // docs/<picture>
    std::vector<std::string> with, without;
  };
  // Most pairs differ in one option. The lines example differs in the text itself, where \\n
  // reaches the command as a backslash and an n, and the picture example drops size, margin,
  // outline and shadow together.
  const Example examples[] = {
      {"option_size.png", {"--text", "Pictora 水印", "--size", "90%", "--transparency", "30"},
       {"--text", "Pictora 水印", "--transparency", "30"}},
      {"option_margin.png", {"--text", "© Pictora", "--anchor", "top-left", "--margin", "10%", "--transparency", "30"},
       {"--text", "© Pictora", "--anchor", "top-left", "--transparency", "30"}},
      {"option_outline.png", {"--text", "Pictora 水印", "--outline", "3:303030", "--transparency", "20"},
       {"--text", "Pictora 水印", "--transparency", "20"}},
      {"option_shadow.png", {"--text", "Pictora 水印", "--shadow", "4,4,5:000000", "--transparency", "20"},
       {"--text", "Pictora 水印", "--transparency", "20"}},
      {"option_lines.png",
       {"--text", "Pictora 水印\\n\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d \xc2\xa9 Jane 2025", "--font", "DejaVu Sans", "--size", "22",
        "--anchor", "bottom-right", "--outline", "1:303030", "--transparency", "20"},
       {"--text", "Pictora 水印", "--font", "DejaVu Sans", "--size", "22", "--anchor", "bottom-right", "--outline",
        "1:303030", "--transparency", "20"}},
      {"option_picture.png",
       {"--image", logo, "--size", "25%", "--anchor", "top-right", "--margin", "4%", "--outline", "2:FFFFFF", "--shadow",
        "5,5,4", "--transparency", "0"},
       {"--image", logo, "--anchor", "top-right", "--transparency", "0"}},
  };
  const char* folder = std::getenv("PICTORA_SCREENSHOT_DIR");
  int n = 0;
  for (const Example& example : examples) {
    SCOPED_TRACE(example.picture);
    // The number keeps the output folders apart: with0 and without0 for the first example, with1
    // and without1 for the next.
    const std::string with = Stamp(example.with, "with" + std::to_string(n));
    const std::string without = Stamp(example.without, "without" + std::to_string(n));
    ++n;
    // Without this check a missing copy would count as different from the plain one and pass the
    // comparison below.
    ASSERT_FALSE(with.empty());
    // Comparing inside EXPECT_TRUE keeps the raw bytes of both pictures out of the failure
    // message, where EXPECT_NE would print them.
    EXPECT_TRUE(with != without) << "the option changes nothing";
    // An unset and an empty variable both mean no export. The folder must already exist, since
    // opening a stream creates no directories.
    if (folder != nullptr && folder[0] != '\0') {
      std::ofstream(fs::path(folder) / example.picture, std::ios::binary) << with;
    }
  }
}

}  // namespace
