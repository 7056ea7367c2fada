// File and folder names that are hostile to tools built on text: bytes that are not UTF-8,
// newlines, leading dashes, names at the file system's 255-byte limit. Stamped end to end
// through the command-line stamper, each is a name like any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityHostileNames = ReliabilityTest;

TEST_F(ReliabilityHostileNames, StampedEndToEndThroughTheCommandLine) {
  // Folders with hostile names too; the paths given are absolute, so only the names differ.
  const std::string source = root_ + "/-in\n\xff";
  const std::string target = root_ + "/--out \xc3\x28";
  std::filesystem::create_directory(source);
  std::filesystem::create_directory(target);
  const std::vector<std::string> names = {
      "\xff\xfe not UTF-8.png",  // invalid lead bytes
      "half \xe6\xb0.png",        // a character cut in two
      "line\nbreak.png",
      "-rf.png",
      "--help.png",
      " spaced .png",
  };
  for (const std::string& name : names) ASSERT_TRUE(WriteImage(source + "/" + name, Gradient(24, 16), codec::kImageFormatPNG));
  // A name whose stamped copy's name is 255 bytes, the limit, is stamped (its temporary name is
  // shortened to fit); a name at the limit itself cannot have a stamped copy: that file fails.
  const std::vector<std::string> long_names = {std::string(246, 'm') + ".png", std::string(251, 'n') + ".png"};
  for (const std::string& name : long_names) ASSERT_TRUE(WriteImage(source + "/" + name, Gradient(24, 16), codec::kImageFormatPNG));

  std::FILE* out = std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = RunCli("pictora-cli", {"--text", "名", "--jobs", "2", "--", source, target}, out, err);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(status, kExitSomeFailed);

  std::vector<std::string> expected;
  for (const std::string& name : names) expected.push_back("Text_" + name);
  expected.push_back("Text_" + long_names[0]);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(FileNames(target), expected);
  for (const std::string& name : expected) {
    SCOPED_TRACE(name);
    EXPECT_EQ(ReadImage(target + "/" + name).width, 24);
  }
}

}  // namespace
