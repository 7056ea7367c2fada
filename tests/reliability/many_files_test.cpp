// A source folder of 10000 files, one in ten a picture: the scan lists exactly the pictures, in
// byte order of their names. (Its time and memory per file are measured in bench/bench_scan.)
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/scan_source_folder.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityManyFiles = ReliabilityTest;

TEST_F(ReliabilityManyFiles, ScanOfTenThousandFilesListsEveryPictureInOrder) {
  constexpr int kFiles = 10000;
  ASSERT_TRUE(WriteImage(root_ + "/picture.bmp", Gradient(2, 2), codec::kImageFormatBMP));
  const std::string picture = ReadBytes(root_ + "/picture.bmp");
  // Written in reverse, so an order taken from creation would show.
  for (int i = kFiles - 1; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d", i);
    std::ofstream(source_ + "/" + name, std::ios::binary) << (i % 10 == 0 ? picture : std::string("no picture"));
  }
  RecordingWindow window;
  ScanSourceFolder(settings_, state_, window);
  EXPECT_EQ(state_.FoundCount, kFiles / 10);
  EXPECT_EQ(window.TextsOf(kIdFoundLabel).back(), std::to_string(kFiles / 10));
  int listed = 0;
  for (const FileNode* node = state_.FileListHead->Next.get(); node != nullptr; node = node->Next.get(), ++listed) {
    char name[16];
    std::snprintf(name, sizeof name, "f%05d", listed * 10);
    ASSERT_EQ(node->Name, name);
  }
  EXPECT_EQ(listed, kFiles / 10);
}

}  // namespace
