// The work spent on one file is bounded by what the file holds: an icon that lists one damaged
// picture 65,535 times costs one attempt at that picture, not one per entry, so the folder search
// gets past it to the good picture beside it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "reliability/child_process.h"
#include "reliability/hostile_builders.h"
#include "reliability/reliability_fixture.h"

namespace {

using ReliabilityBoundedWork = ReliabilityTest;

TEST_F(ReliabilityBoundedWork, IconListingOneDamagedPictureManyTimesDoesNotStopTheRun) {
  // A 2000 x 2000 PNG cut short costs a few hundredths of a second to find damaged; 65,535
  // attempts would take half an hour.
  const hostile::Bytes icon = hostile::IconListing(hostile::PngWithoutItsLastRows(2000, 2000), 65535);
  std::ofstream(source_ + "/a.ico", std::ios::binary)
      .write(reinterpret_cast<const char*>(icon.data()), static_cast<std::streamsize>(icon.size()));
  AddImage("b.png", Gradient(40, 30));

  const ChildOutcome outcome = RunInChild(
      [&] {
        RecordingWindow window;
        window.jobs = 2;
        return RunBatch(window);
      },
      {.time_limit_seconds = 60});
  ASSERT_TRUE(outcome.exited) << "ended by signal " << outcome.signal << " (SIGALRM: out of time)";
  // Only the PNG was listed and stamped: the icon does not decode.
  EXPECT_EQ(outcome.status, 1 * 16 + 0) << "stamped * 16 + failed";
  EXPECT_EQ(FileNames(target_), std::vector<std::string>{"Image_b.png"});
}

}  // namespace
