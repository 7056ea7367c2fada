// Batch control in whole runs: what counts as input (files, folders, a mix, subfolders mirrored,
// links, the same file named twice), the names the copies get, and what becomes of an output
// that exists already, a resumed run included.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "engine/batch_inputs.h"
#include "engine/engine_fixture.h"
#include "engine/output_names.h"
#include "engine/recording_window.h"
#include "engine/run_stamping.h"

namespace fs = std::filesystem;

namespace {

class BatchRun : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    settings_.OverlayText = "A";
    settings_.OpenTargetWhenDone = 0;
    settings_.RescanEveryRun = 1;
  }

  void Picture(const std::string& path, int seed = 0, int width = 8) {
    fs::create_directories(fs::path(path).parent_path());
    ASSERT_TRUE(WriteImage(path, Gradient(width, 6, seed), codec::kImageFormatPNG)) << path;
  }

  // Runs and gives every file of the target, by its path below it, sorted.
  std::vector<std::string> Run() {
    window_ = RecordingWindow{};
    RunStamping(settings_, state_, window_);
    std::vector<std::string> written;
    for (const auto& entry : fs::recursive_directory_iterator(target_))
      if (entry.is_regular_file()) written.push_back(fs::relative(entry.path(), target_).string());
    std::sort(written.begin(), written.end());
    return written;
  }

  // The reasons of the failed files as the window heard them, by name.
  std::vector<std::string> Failures() const {
    std::vector<std::string> out;
    for (const auto& [name, outcome] : window_.finished)
      if (!outcome.Stamped() && !outcome.Skipped) out.push_back(name + ": " + FailureReason(outcome));
    return out;
  }

  RecordingWindow window_;
};

TEST_F(BatchRun, InputFormsListEachPictureOnce) {
  // in: two pictures, a text file, a subfolder two levels deep and a link back up (a loop);
  // other: a picture and a link to in.
  Picture(source_ + "/a.png", 1);
  Picture(source_ + "/b.png", 2);
  std::ofstream(source_ + "/notes.txt") << "no picture";
  Picture(source_ + "/sub/c.png", 3);
  Picture(source_ + "/sub/deep/d.png", 4);
  fs::create_directory_symlink("..", source_ + "/sub/loop");
  const std::string other = root_ + "/other";
  Picture(other + "/e.png", 5);
  fs::create_directory_symlink(source_, other + "/link-to-in");
  fs::create_symlink(other + "/e.png", root_ + "/e-link.png");

  struct Case {
    const char* name;
    std::vector<std::string> inputs;
    bool recursive;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      {"files", {source_ + "/a.png", other + "/e.png"}, false, {"Text_a.png", "Text_e.png"}},
      {"a folder", {source_}, false, {"Text_a.png", "Text_b.png"}},
      {"a mix", {other + "/e.png", source_}, false, {"Text_a.png", "Text_b.png", "Text_e.png"}},
      {"recursive, mirrored, the loop not entered",
       {source_},
       true,
       {"Text_a.png", "Text_b.png", "sub/Text_c.png", "sub/deep/Text_d.png"}},
      {"duplicates: twice, a file inside, a named link to the folder, a link to a file",
       {source_, source_, source_ + "/a.png", other + "/link-to-in", root_ + "/e-link.png", other + "/e.png"},
       false,
       {"Text_a.png", "Text_b.png", "Text_e-link.png"}},
      {"a named link to a folder is followed", {other + "/link-to-in"}, false, {"Text_a.png", "Text_b.png"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(target_);
    fs::create_directory(target_);
    settings_.Inputs = c.inputs;
    settings_.Recursive = c.recursive;
    EXPECT_EQ(Run(), c.written);
    EXPECT_EQ(state_.FoundCount, static_cast<int>(c.written.size()));
    EXPECT_EQ(state_.StampedCount, state_.FoundCount);
    EXPECT_TRUE(Failures().empty());
  }
}

TEST_F(BatchRun, TheWindowsOneFolderIsListedAsEver) {
  // Without inputs the source folder alone is read, a path naming a file lists nothing, and the
  // listed names are the bare names in byte order; two names of one file are two files, as they
  // are with that folder as the one input.
  Picture(source_ + "/b.png");
  Picture(source_ + "/B.png");
  Picture(source_ + "/sub/c.png");
  fs::create_symlink("b.png", source_ + "/c.png");
  for (const bool as_input : {false, true}) {
    SCOPED_TRACE(as_input);
    settings_.Inputs.clear();
    if (as_input) settings_.Inputs = {source_};
    EXPECT_EQ(Run(), (std::vector<std::string>{"Text_B.png", "Text_b.png", "Text_c.png"}));
    ASSERT_EQ(window_.finished.size(), 3u);
    EXPECT_EQ(window_.finished[0].first, "B.png");
  }
  settings_.Inputs.clear();
  settings_.SourceFolder = source_ + "/b.png";
  Run();
  EXPECT_EQ(state_.FoundCount, 0);
}

TEST_F(BatchRun, RecursiveWalkLeavesTheTargetInsideTheSourceAlone) {
  Picture(source_ + "/a.png");
  target_ = source_ + "/stamped";
  fs::create_directory(target_);
  Picture(target_ + "/old.png");
  settings_.TargetFolder = target_;
  settings_.Inputs = {source_};
  settings_.Recursive = true;
  EXPECT_EQ(Run(), (std::vector<std::string>{"Text_a.png", "old.png"}));
}

TEST_F(BatchRun, ShardsSplitTheSortedListWithoutOverlapAndKeepItsNumbers) {
  for (const char* name : {"a.png", "b.png", "c.png", "d.png", "e.png"}) Picture(source_ + "/" + name);
  std::ofstream(source_ + "/c.txt") << "no picture, still counted in the list";
  settings_.Inputs = {source_};
  settings_.NamePattern = "{n}_{name}";
  std::vector<std::string> all;
  for (int k = 0; k < 3; ++k) {
    settings_.ShardIndex = k;
    settings_.ShardCount = 3;
    std::vector<int> numbers;
    for (const BatchFile& file : CollectBatchFiles(settings_)) numbers.push_back(file.Number);
    const std::vector<std::vector<int>> expected = {{1, 4}, {2, 5}, {3, 6}};
    EXPECT_EQ(numbers, expected[k]);
  }
  // The three shards' copies together are the whole run's.
  for (int k = 0; k < 3; ++k) {
    settings_.ShardIndex = k;
    all = Run();
  }
  EXPECT_EQ(all, (std::vector<std::string>{"1_a.png", "2_b.png", "3_c.png", "5_d.png", "6_e.png"}));
}

TEST_F(BatchRun, NameFieldsAndTheFormatsExtension) {
  Picture(source_ + "/holiday.shot.PNG", 1);
  Picture(source_ + "/.hidden", 2);
  Picture(source_ + "/plain", 3);
  settings_.Inputs = {source_};
  struct Case {
    const char* pattern;
    OutputFormat format;
    std::vector<std::string> written;
  };
  const Case cases[] = {
      // The format follows each name's extension: those without one have no encoder.
      {"", OutputFormat::kSame, {"Text_holiday.shot.PNG"}},
      {"", OutputFormat::kPng, {"Text_.hidden.png", "Text_holiday.shot.png", "Text_plain.png"}},
      {"{stem}-{n}.{ext}", OutputFormat::kSame, {"holiday.shot-2.PNG"}},
      {"{prefix}{stem}", OutputFormat::kTiff, {"Text_.hidden", "Text_holiday.shot", "Text_plain"}},
      {"x{name}.{ext}", OutputFormat::kBmp, {"x.hidden.bmp", "xholiday.shot.PNG.bmp", "xplain.bmp"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    fs::remove_all(target_);
    fs::create_directory(target_);
    settings_.NamePattern = c.pattern;
    settings_.Format = c.format;
    EXPECT_EQ(Run(), c.written);
    EXPECT_EQ(state_.StampedCount, static_cast<int>(c.written.size()));
    EXPECT_EQ(state_.FailedCount, 3 - state_.StampedCount);
    // The format is written whatever the name says: a TIFF named without an extension.
    if (c.format == OutputFormat::kTiff) {
      EXPECT_EQ(ReadBytes(target_ + "/Text_plain").substr(0, 2), "II");
    }
  }
}

TEST_F(BatchRun, NamesThatCannotBeWrittenFailWithTheirReason) {
  Picture(source_ + "/a.png", 1);
  Picture(source_ + "/a.jpg.png", 2);
  Picture(root_ + "/other/a.png", 3, 10);
  Picture(source_ + "/...", 4);
  settings_.Inputs = {source_, root_ + "/other"};
  settings_.NamePattern = "{stem}";
  settings_.Format = OutputFormat::kPng;
  const std::vector<std::string> written = Run();
  // "..." has the stem "..", which is no file name; the second "a" goes nowhere.
  EXPECT_EQ(written, (std::vector<std::string>{"a", "a.jpg"}));
  EXPECT_EQ(Failures(),
            (std::vector<std::string>{"...: 命名模式得不到可用的文件名", "a.png: 与列表中前面的文件输出同名"}));
  EXPECT_EQ(state_.FailedCount, 2);
  // Nothing was written above the target.
  EXPECT_FALSE(Exists(root_ + "/a"));
  // The first "a" is the one from in/, earlier in the sorted list.
  EXPECT_EQ(ReadImage(target_ + "/a").width, 8);
}

TEST_F(BatchRun, APatternNeverReplacesAnInputFile) {
  Picture(source_ + "/a.png");
  const std::string before = ReadBytes(source_ + "/a.png");
  settings_.TargetFolder = source_;
  settings_.Inputs = {source_};
  settings_.NamePattern = "{name}";
  Run();
  EXPECT_EQ(ReadBytes(source_ + "/a.png"), before);
  EXPECT_EQ(Failures(), std::vector<std::string>{"a.png: 输出会覆盖本次运行的一个输入文件"});
}

TEST_F(BatchRun, ExistingOutputsAreOverwrittenSkippedOrRefused) {
  Picture(source_ + "/a.png", 1);
  Picture(source_ + "/b.png", 2);
  settings_.Inputs = {source_};
  struct Case {
    ExistingOutputs existing;
    bool replaced;
    int stamped, skipped, failed;
  };
  constexpr Case cases[] = {
      {ExistingOutputs::kOverwrite, true, 2, 0, 0},
      {ExistingOutputs::kSkip, false, 1, 1, 0},
      {ExistingOutputs::kFail, false, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(ExistingOutputsName(c.existing));
    fs::remove_all(target_);
    fs::create_directory(target_);
    std::ofstream(target_ + "/Text_a.png") << "someone's file";
    settings_.Existing = c.existing;
    Run();
    EXPECT_EQ(ReadBytes(target_ + "/Text_a.png") != "someone's file", c.replaced);
    EXPECT_EQ(state_.StampedCount, c.stamped);
    EXPECT_EQ(state_.SkippedCount, c.skipped);
    EXPECT_EQ(state_.FailedCount, c.failed);
    EXPECT_EQ(window_.finished.size(), 2u);
    EXPECT_EQ(window_.ProgressPositions().back(), 100);
    if (c.failed != 0) {
      EXPECT_EQ(Failures(), std::vector<std::string>{"a.png: 输出文件已存在"});
    }
  }
}

TEST_F(BatchRun, SkipResumesAStoppedRunWritingOnlyWhatIsMissing) {
  for (int i = 0; i < 6; ++i) Picture(source_ + "/p" + std::to_string(i) + ".png", i);
  settings_.Inputs = {source_};
  settings_.Existing = ExistingOutputs::kSkip;
  // The first run is stopped after two files, as an interrupt stops it, and leaves a temporary
  // file behind as a killed one would.
  window_ = RecordingWindow{};
  window_.stop_requested = [this] { return window_.finished.size() >= 2; };
  RunStamping(settings_, state_, window_);
  std::ofstream(target_ + "/.Text_p2.png.pictora-partial-Ab12Cd") << "half";
  std::vector<ino_t> first;
  for (const char* name : {"/Text_p0.png", "/Text_p1.png"}) {
    struct stat info;
    ASSERT_EQ(::stat((target_ + name).c_str(), &info), 0);
    first.push_back(info.st_ino);
  }
  const std::vector<std::string> written = Run();
  EXPECT_EQ(written, (std::vector<std::string>{"Text_p0.png", "Text_p1.png", "Text_p2.png", "Text_p3.png",
                                               "Text_p4.png", "Text_p5.png"}));
  EXPECT_EQ(state_.StampedCount, 4);
  EXPECT_EQ(state_.SkippedCount, 2);
  // The two copies of the first run are the same files, untouched.
  for (std::size_t i = 0; i < first.size(); ++i) {
    struct stat info;
    ASSERT_EQ(::stat((target_ + "/Text_p" + std::to_string(i) + ".png").c_str(), &info), 0);
    EXPECT_EQ(info.st_ino, first[i]);
  }
  EXPECT_TRUE(window_.finished[0].second.Skipped);
  EXPECT_EQ(window_.finished[0].second.OutputPath, target_ + "/Text_p0.png");
}

TEST(NamePattern, ChecksAndExpands) {
  struct Case {
    const char* pattern;
    const char* bad;  // null: usable
  };
  constexpr Case cases[] = {{"{prefix}{stem}.{ext}", nullptr}, {"{date}_{n}", nullptr}, {"plain", nullptr},
                            {"a/{name}", "/"},                {"{nam}", "{nam}"},     {"{name", "{name"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    std::string bad;
    EXPECT_EQ(CheckNamePattern(c.pattern, &bad), c.bad == nullptr);
    if (c.bad != nullptr) {
      EXPECT_EQ(bad, c.bad);
    }
  }
  NameFields fields{"Image_", "IMG_1.jpeg", "webp", "2026-12-17", 12};
  EXPECT_EQ(ExpandNamePattern("{prefix}{stem}.{ext}|{name}|{n}|{date}|}{", fields),
            "Image_IMG_1.webp|IMG_1.jpeg|12|2026-12-17|}{");
  // A name with bytes that are no text in any locale is still a name.
  fields.name = "caf\xE9\xFF.png";
  EXPECT_EQ(ExpandNamePattern("{stem}", fields), "caf\xE9\xFF");
}

}  // namespace
