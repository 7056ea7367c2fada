// Four workers given the same inputs, each its own shard of them, run as four processes at once
// into one target folder: together they write exactly the files of one unsharded run, each
// once, byte for byte.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "reliability/cli_program.h"
#include "platform/codec/codec.h"

namespace fs = std::filesystem;

namespace {

std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    files[fs::relative(entry.path(), folder).string()] =
        std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return files;
}

TEST(ReliabilityShards, FourShardProcessesWriteTheFilesOfOneRun) {
  char pattern[] = "/tmp/pictora-shards-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern;
  const fs::path in = root / "in", whole = root / "whole", sharded = root / "sharded";
  for (const fs::path& folder : {in / "sub", whole, sharded}) fs::create_directories(folder);

  // 200 small pictures, a quarter of them in a subfolder, each of its own colour.
  codec::Guid png;
  ASSERT_TRUE(codec::FindEncoderByDescription(u"PNG", &png));
  for (int i = 0; i < 200; ++i) {
    std::unique_ptr<codec::Bitmap> bitmap;
    ASSERT_EQ(codec::Bitmap::Create(16, 12, codec::kPixelFormat24bppRGB, &bitmap), codec::Status::Ok);
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x < 16; ++x) bitmap->Row(y)[3 * x] = static_cast<std::uint8_t>(i + x + y);
    const fs::path path = (i % 4 == 3 ? in / "sub" : in) / ("p" + std::to_string(i) + ".png");
    ASSERT_EQ(codec::SaveImageToFile(*bitmap, path.c_str(), png, nullptr), codec::Status::Ok);
  }
  const std::vector<std::string> common = {"--text", "S", "--size", "6", "--recursive", "--name", "{n}-{stem}.{ext}",
                                           "--format", "webp", "--quality", "60", "--jobs", "1", "--quiet", in};

  std::vector<std::string> args = common;
  args.push_back(whole);
  const CliProgram one = CliProgram::Start(args, (root / "whole.err").string());
  std::vector<CliProgram> workers;
  for (int k = 0; k < 4; ++k) {
    args = common;
    args.insert(args.end(), {"--shard", std::to_string(k) + "/4", "--report", (root / "report.jsonl").string(),
                             sharded.string()});
    workers.push_back(CliProgram::Start(args, (root / ("shard" + std::to_string(k) + ".err")).string()));
  }
  int status = one.Wait();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  for (const CliProgram& worker : workers) {
    status = worker.Wait();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }

  const auto expected = Contents(whole);
  const auto got = Contents(sharded);
  EXPECT_EQ(expected.size(), 200u);
  // Numbers follow the sorted list of all inputs: in/ before in/sub/, names in byte order.
  EXPECT_EQ(expected.count("1-p0.webp"), 1u);
  EXPECT_EQ(expected.count("sub/151-p103.webp"), 1u);
  ASSERT_EQ(got.size(), expected.size());
  for (const auto& [name, bytes] : expected) {
    const auto found = got.find(name);
    ASSERT_NE(found, got.end()) << name;
    EXPECT_TRUE(found->second == bytes) << name;
  }
  // The four workers' reports together name every file once.
  std::ifstream report(root / "report.jsonl");
  std::map<std::string, int> outputs;
  for (std::string line; std::getline(report, line);) {
    const std::size_t at = line.find("\"output\":\"") + 10;
    ++outputs[line.substr(at, line.find('"', at) - at)];
  }
  EXPECT_EQ(outputs.size(), 200u);
  for (const auto& [output, times] : outputs) EXPECT_EQ(times, 1) << output;
  fs::remove_all(root);
}

}  // namespace
