// The command line's batch controls: lists of files, presets saved, read and overridden, the
// report as JSON lines, and shards from the schedulers' environment.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/report_file.h"
#include "platform/codec/codec.h"
#include "support/scoped_language.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as it is on disk, so comparisons with the result are exact. A file
// that cannot be opened reads as an empty string, which then fails the caller's comparison.
std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// googletest builds a new fixture object for each test, so each one gets its own temporary root
// with an empty input and output folder, and no test sees another's files.
class BatchCli : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array, and root_ can be set
    // only after the call.
    char pattern[] = "/tmp/pictora-batch-cli-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    root_ = pattern;
    source_ = root_ / "in";
    target_ = root_ / "out";
    fs::create_directories(source_);
    // The target must exist beforehand, because the stamping runs below do not pass
    // --create-target.
    fs::create_directories(target_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // The data is PNG whatever extension the path has, which lets a test put a readable picture
  // under a name such as b.ico. A failed ASSERT leaves only this helper, not the calling test.
  static void WritePng(const fs::path& path) {
    std::unique_ptr<codec::Bitmap> bitmap;
    ASSERT_EQ(codec::Bitmap::Create(12, 8, codec::kPixelFormat24bppRGB, &bitmap), codec::Status::Ok);
    codec::Guid clsid;
    ASSERT_TRUE(codec::FindEncoderByDescription(u"PNG", &clsid));
    ASSERT_EQ(codec::SaveImageToFile(*bitmap, path.c_str(), clsid, nullptr), codec::Status::Ok);
  }

  // Calls RunCli in this process with temporary files as its two streams. Standard error is kept
  // in err_, replaced on each call, so check it before the next Run; standard output is dropped
  // unread.
  int Run(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    const int status = RunCli("pictora-cli", args, out, err);
    // The stream stands at its end after the writing, and C requires a repositioning between
    // writing and reading.
    std::rewind(err);
    err_.clear();
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, err)) > 0;) err_.append(buffer, n);
    std::fclose(out);
    std::fclose(err);
    return status;
  }

  std::vector<std::string> Written() const {
    std::vector<std::string> names;
    // Directory iteration has no defined order, hence the sort below; without it the comparisons
    // with fixed lists could fail at random.
    for (const auto& entry : fs::directory_iterator(target_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path root_, source_, target_;
  std::string err_;
};

TEST_F(BatchCli, FilesFromListsOneALineOrNulSeparated) {
  WritePng(source_ / "a.png");
  // This file lies in the source folder but is not in the first list, so its absence from the
  // first result shows that only listed files are taken.
  WritePng(source_ / "line\nbreak.png");
  fs::create_directories(root_ / "more");
  WritePng(root_ / "more" / "m.png");
  // One a line: a file, a folder, a blank line; relative paths are the working folder's.
  std::ofstream(root_ / "list.txt") << (source_ / "a.png").string() << "\n\n" << "more\n";
  // The working folder belongs to the whole process. It is saved here and put back before the
  // first expectation, so later tests do not start inside a folder that TearDown has removed.
  const fs::path cwd = fs::current_path();
  fs::current_path(root_);
  // The list's own path is relative too, and the single positional argument is the target, so all
  // inputs come from the list.
  const int status = Run({"--text", "x", "--files-from", "list.txt", "--quiet", target_});
  fs::current_path(cwd);
  EXPECT_EQ(status, kExitAllStamped) << err_;
  EXPECT_EQ(Written(), (std::vector<std::string>{"Text_a.png", "Text_m.png"}));

  // NUL-separated, so a name may hold a line break; named inputs come on top of the list's.
  fs::remove_all(target_);
  // Starting from an empty target makes the next Written() show the second run's files alone.
  fs::create_directory(target_);
  // Adding a char to a std::string keeps the NUL as part of its length, and the write below passes
  // that length, so the terminator reaches the file.
  const std::string list = (source_ / "line\nbreak.png").string() + '\0';
  std::ofstream(root_ / "list0", std::ios::binary).write(list.data(), static_cast<std::streamsize>(list.size()));
  EXPECT_EQ(Run({"--text", "x", "--files-from", root_ / "list0", "-0", "--quiet", root_ / "more", target_}),
            kExitAllStamped)
      << err_;
  EXPECT_EQ(Written(), (std::vector<std::string>{"Text_line\nbreak.png", "Text_m.png"}));

  // A list that cannot be read, and an input that does not exist, stop the run unbegun.
  fs::remove_all(target_);
  fs::create_directory(target_);
  const ScopedLanguage english(shell::Language::kEnglish);
  // No --quiet here, and the message is matched in English, which is why the language is fixed
  // first.
  EXPECT_EQ(Run({"--text", "x", "--files-from", root_ / "nowhere", target_}), kExitUsage);
  EXPECT_NE(err_.find("cannot read the list of files"), std::string::npos) << err_;
  // The source folder is valid and holds pictures, yet one missing input is enough to refuse the
  // whole run.
  EXPECT_EQ(Run({"--text", "x", source_, root_ / "gone.png", target_}), kExitUsage);
  EXPECT_NE(err_.find("This input does not exist: " + (root_ / "gone.png").string()), std::string::npos) << err_;
  EXPECT_TRUE(Written().empty());
}

TEST_F(BatchCli, PresetsRoundTripAndTheCommandLineOverridesThem) {
  const fs::path preset = root_ / "look.toml";
  // The last two entries must stay --save-preset and its path, because the comparison below cuts
  // exactly two from the end. The text holds a backslash and an n as two characters, so the file
  // format has to carry a backslash through unchanged.
  const std::vector<std::string> look = {
      "--text",   "© Pictora\\n2025", "--font",      "DejaVu Sans", "--size",   "12.5%",    "--italic",
      "--color",  "FF8000",            "--anchor",    "bottom-left", "--angle",  "-7.25",    "--transparency",
      "35",       "--margin",          "4%",          "--outline",   "2:102030", "--shadow", "3,-4,5:0A0B0C",
      "--jobs",   "3",                 "--memory",    "512M",        "--recursive", "--format", "webp",
      "--quality", "77",               "--name",      "{n}-{stem}.{ext}", "--existing", "skip", "--metadata",
      "all",      "--jpeg-path",       "pixels",      "--create-target", "--quiet", "--save-preset", preset};
  ASSERT_EQ(Run(look), kExitAllStamped) << err_;  // no inputs: the preset alone is written
  // rfind with position 0 can match only at the start, so this tests a prefix.
  EXPECT_EQ(ReadText(preset).rfind("# Pictora preset\n", 0), 0u);
  EXPECT_NE(ReadText(preset).find("transparency = 35\n"), std::string::npos) << ReadText(preset);

  CliOptions given, loaded;
  std::string error;
  // The same options without the saving, plus two positionals, give the reference that the loaded
  // preset is compared with.
  std::vector<std::string> args(look.begin(), look.end() - 2);
  args.insert(args.end(), {"in", "out"});
  ASSERT_TRUE(ParseCliOptions(args, &given, &error)) << error;
  ASSERT_TRUE(ParseCliOptions({"--preset", preset, "in", "out"}, &loaded, &error)) << error;
  // Both sides pass through PresetEntriesOf, so an option it left out would go unnoticed here. The
  // four checks after this one read the loaded fields themselves.
  EXPECT_EQ(PresetEntriesOf(loaded), PresetEntriesOf(given));
  // Parsing leaves the backslash and n as they are; the line break is made later, by
  // ApplyCliOptions.
  EXPECT_EQ(loaded.text, "© Pictora\\n2025");
  EXPECT_DOUBLE_EQ(loaded.size_percent, 12.5);
  EXPECT_EQ(loaded.existing, ExistingOutputs::kSkip);
  EXPECT_EQ(loaded.jpeg_path, JpegPath::kPixels);

  // Options given on the command line win, wherever they stand.
  ASSERT_TRUE(ParseCliOptions({"--transparency", "5", "--preset", preset, "--anchor", "top", "in", "out"}, &loaded, &error))
      << error;
  // 5 stands before --preset and still beats the preset's 35. The anchor given after it wins as
  // well: top is cell 1, where the preset has bottom-left, cell 6. Quality was not given, so the
  // preset's 77 remains.
  EXPECT_EQ(loaded.transparency, 5);
  EXPECT_EQ(loaded.anchor_cell, 1);
  EXPECT_EQ(loaded.quality, 77);

  // What a preset cannot hold or say.
  const ScopedLanguage english(shell::Language::kEnglish);
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a fragment of the expected message. The shard case shows that a valid command
  // line option can still be refused in a preset, and the 300 case that a value out of range is
  // reported under its option's name.
  const Case cases[] = {
      {"text = \"x\"\nfrobnicate = 1\n", "holds 'frobnicate'"},
      {"text = \"x\"\nshard = \"0/2\"\n", "holds 'shard'"},
      {"text = \"x\"\nbold = \"yes\"\n", "bold as true or false"},
      {"text = true\n", "text a value"},
      {"text = [\"x\"]\n", "must be a string, a number"},
      {"text = \"x\"\ntransparency = 300\n", "--transparency"},
      {"text = \"unterminated\n", "line 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The temporary stream truncates the file and closes it at the end of the statement, so the
    // parser reads this case's text complete and alone.
    std::ofstream(preset) << c.text;
    EXPECT_FALSE(ParseCliOptions({"--preset", preset, "in", "out"}, &loaded, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

// Three inputs, one for each outcome: a.png is skipped, b.ico fails and the third is stamped. The
// interface language is not set, so the failure reason is expected in Chinese.
TEST_F(BatchCli, ReportHasOneJsonLineForEveryFileAsTheRunGoes) {
  WritePng(source_ / "a.png");
  WritePng(source_ / "b.ico");                 // no encoder for its extension
  WritePng(source_ / "caf\xE9\"\x01.png");     // a Latin-1 byte, a quote and a control character
  // The content is deliberately not a picture, so any rewriting of this output would show in the
  // later comparison with "kept".
  std::ofstream(target_ / "Text_a.png") << "kept";
  const fs::path report = root_ / "run.jsonl";
  std::ofstream(report) << "{\"earlier\":true}\n";
  ASSERT_EQ(Run({"--text", "x", "--existing", "skip", "--report", report, "--jobs", "2", source_, target_}),
            kExitSomeFailed)
      << err_;
  std::istringstream lines(ReadText(report));
  std::vector<std::string> got;
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  // One earlier line plus three files. This is an ASSERT because the code below indexes up to
  // got[3].
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], "{\"earlier\":true}");  // appended, so a resumed run adds to its report
  const std::string in = source_.string(), out = target_.string();
  const std::string expected[] = {
      "{\"input\":\"" + in + "/a.png\",\"output\":\"" + out + "/Text_a.png\",\"status\":\"skipped\",\"reason\":null,"
      "\"milliseconds\":0}",
      "{\"input\":\"" + in + "/b.ico\",\"output\":\"" + out + "/Text_b.ico\",\"status\":\"failed\",\"reason\":\"" +
          "没有适合其扩展名的编码器\",\"milliseconds\":[0-9]+}",
      "{\"input\":\"" + in + "/caf\\\\udce9\\\\\"\\\\u0001.png\",\"output\":\"" + out +
          "/Text_caf\\\\udce9\\\\\"\\\\u0001.png\",\"status\":\"stamped\",\"reason\":null,\"milliseconds\":[0-9]+}",
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    // Each insertion moves the special character one place on, so the search resumes two places
    // later; one place would find the same character again without end. For "a.b" the hit at 1
    // gives "a\.b" and the search goes on from 3.
    std::string pattern = expected[i];
    // Only the milliseconds and the escapes above are patterns; the rest is plain text.
    for (const char* special : {".", "{", "}", "(", ")"})
      for (std::size_t at = 0; (at = pattern.find(special, at)) != std::string::npos; at += 2)
        pattern.insert(at, "\\");
    EXPECT_TRUE(std::regex_match(got[i + 1], std::regex(pattern))) << got[i + 1] << "\n" << pattern;
  }
  EXPECT_EQ(ReadText(target_ / "Text_a.png"), "kept");

  // A report that cannot be opened stops the run before anything is stamped.
  fs::remove(target_ / "Text_a.png");
  EXPECT_EQ(Run({"--text", "x", "--report", root_ / "no" / "such" / "run.jsonl", source_, target_}), kExitUsage);
  EXPECT_NE(err_.find(root_ / "no" / "such" / "run.jsonl"), std::string::npos) << err_;
  EXPECT_EQ(Written(), std::vector<std::string>{"Text_caf\xE9\"\x01.png"});  // the first run's alone
}

TEST(JsonStringTest, EscapesWhatJsonCannotHoldAndKeepsValidText) {
  struct Case {
    const char* text;
    const char* json;
  };
  constexpr Case cases[] = {
      {"plain", "\"plain\""},
      {"q\"b\\", "\"q\\\"b\\\\\""},
      {"tab\tnl\n\x7F", "\"tab\\u0009nl\\u000a\\u007f\""},
      {"水印 ©", "\"水印 ©\""},
      {"\xE9t\xE9", "\"\\udce9t\\udce9\""},            // Latin-1 bytes
      {"\xC0\xAF", "\"\\udcc0\\udcaf\""},              // an overlong "/"
      {"\xED\xA0\x80", "\"\\udced\\udca0\\udc80\""},   // a UTF-16 surrogate
      {"\xF0\x9F\x98", "\"\\udcf0\\udc9f\\udc98\""},   // a sequence cut short
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonString(c.text), c.json);
  }
}

TEST(ShardTest, ExplicitAndFromTheSchedulersEnvironment) {
  // Being static, the map can be used by a lambda without captures. The pointers that the lambda
  // returns stay valid until the next case replaces the map.
  static std::map<std::string, std::string> environment;
  const auto lookup = [](const char* name) -> const char* {
    const auto found = environment.find(name);
    return found == environment.end() ? nullptr : found->second.c_str();
  };
  struct Case {
    const char* text;
    std::map<std::string, std::string> environment;
    int index, count;  // -1: refused
  };
  // An index must lie between 0 and count - 1, so 4/4 is refused. Slurm's task number is taken
  // relative to the array's minimum: 7 - 5 = 2 of 3; without a minimum, 3 stays 3. A count written
  // after auto/ takes precedence over the scheduler's, so auto/2 with a count of 4 gives 2.
  const Case cases[] = {
      {"2/4", {}, 2, 4},
      {"0/1", {}, 0, 1},
      {"4/4", {}, -1, 0},
      {"-1/4", {}, -1, 0},
      {"1", {}, -1, 0},
      {"auto/8", {{"JOB_COMPLETION_INDEX", "5"}}, 5, 8},
      {"auto", {{"JOB_COMPLETION_INDEX", "5"}}, -1, 0},  // Kubernetes does not say how many
      {"auto/4", {{"JOB_COMPLETION_INDEX", "4"}}, -1, 0},
      {"auto", {{"SLURM_ARRAY_TASK_ID", "7"}, {"SLURM_ARRAY_TASK_MIN", "5"}, {"SLURM_ARRAY_TASK_COUNT", "3"}}, 2, 3},
      {"auto", {{"SLURM_ARRAY_TASK_ID", "3"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 3, 4},
      {"auto/2", {{"SLURM_ARRAY_TASK_ID", "1"}, {"SLURM_ARRAY_TASK_COUNT", "4"}}, 1, 2},
      {"auto", {}, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    environment = c.environment;
    int index = -1, count = -1;
    std::string why;
    // Index and count are compared only for accepted cases; for refused ones the return value
    // alone is checked.
    EXPECT_EQ(ParseShard(c.text, lookup, &index, &count, &why), c.index >= 0) << why;
    if (c.index >= 0) {
      EXPECT_EQ(index, c.index);
      EXPECT_EQ(count, c.count);
    }
  }
}

}  // namespace
