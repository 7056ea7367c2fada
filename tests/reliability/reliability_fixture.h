// The fixture of the whole-batch fault tests: the engine fixture's source and target folders in
// a unique temporary folder, an overlay picture beside them, and helpers that look at what a
// run left in a folder.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/engine_fixture.h"
#include "engine/recording_window.h"
#include "engine/run_stamping.h"
#include "support/run_unprivileged.h"

// The marker that the atomic save puts in its temporary names.
inline constexpr const char* kPartialMarker = ".pictora-partial-";

inline bool IsPartialName(const std::string& name) { return name.find(kPartialMarker) != std::string::npos; }

// The names of the regular files in `folder`, sorted.
inline std::vector<std::string> FileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

class ReliabilityTest : public EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    overlay_ = root_ + "/overlay.png";
    ASSERT_TRUE(WriteImage(overlay_, Pixels::Filled(8, 8, 0xFFFF0000), codec::kImageFormatPNG));
    // A picture overlay: every renderer path the batch takes is the same for every file, and
    // no font is needed in a child that has given up its powers.
    settings_.OverlayKind = 1;
    settings_.OverlayImagePath = overlay_;
    settings_.OpenTargetWhenDone = 0;
  }
  void TearDown() override {
    GiveBackFolderPermissions(root_);
    EngineFixture::TearDown();
  }

  // Opens the test's folders to everybody, so that a child running as "nobody" can read the
  // sources and the overlay (the target's own mode is left to the test).
  void OpenToEverybody() {
    for (const std::string& folder : {root_, source_, target_}) ::chmod(folder.c_str(), 0755);
    for (const std::string& folder : {root_, source_})
      for (const std::string& name : FileNames(folder)) ::chmod((folder + "/" + name).c_str(), 0644);
  }

  // One run as the window would start it; the counters in a small number: stamped * 16 + failed.
  int RunBatch(StampWindow& window) {
    RunStamping(settings_, state_, window);
    return state_.StampedCount * 16 + state_.FailedCount;
  }

  std::string overlay_;
};
