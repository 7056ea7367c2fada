// Hostile JPEG files on the way of a copy made in place: headers that claim gigantic pictures,
// a progressive file of many scans, cut copies and good headers over random bodies of a real
// photograph-like file. Each goes through the whole in-place copy (header, blocks, an area
// decoded and coded again, the file coded) in a child process with an alarm: it must refuse the
// file (which then takes the pixel path) or copy it cleanly, and within little memory.
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "codec/jpeg_writer.h"
#include "image/jpeg_in_place.h"
#include "reliability/child_process.h"
#include "reliability/hostile_builders.h"

namespace {

using hostile::Bytes;

struct Input {
  std::string what;
  Bytes bytes;
};

TEST(ReliabilityJpegInPlace, HostileFilesAreRefusedOrCopiedCleanly) {
  std::vector<Input> inputs = {
      {"65535 x 65535 header", hostile::JpegHeaderOnly(65535, 65535)},
      {"18000 x 18000 in a few hundred bytes", hostile::JpegHeaderOnly(18000, 18000)},
      {"16000 x 16000 of 500 near-empty scans", hostile::JpegOfManyScans(16000, 16000, 500)},
  };
  codeclibs_test::JpegRecipe progressive;
  progressive.progressive = true;
  progressive.restart_blocks = 5;
  std::mt19937 random(20261218);
  const std::pair<const char*, codeclibs_test::JpegRecipe> kinds[] = {{"baseline", {}}, {"progressive", progressive}};
  for (const auto& [name, recipe] : kinds) {
    const Bytes whole = codeclibs_test::TexturedJpeg(recipe, 160, 120);
    for (std::size_t length : {std::size_t{3}, std::size_t{40}, std::size_t{200}, whole.size() / 3, whole.size() / 2,
                               whole.size() - 2}) {
      inputs.push_back({std::string(name) + " cut to " + std::to_string(length),
                        Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length))});
    }
    // The header kept (up to the first scan's data), the rest random.
    for (int variant = 0; variant < 4; ++variant) {
      Bytes file = whole;
      for (std::size_t i = 700; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(random());
      inputs.push_back({std::string(name) + " random body " + std::to_string(variant), file});
    }
  }

  std::string folder = (std::filesystem::temp_directory_path() / "pictora-hostile-XXXXXX").string();
  ASSERT_NE(::mkdtemp(folder.data()), nullptr);
  void* shared = ::mmap(nullptr, sizeof(std::uint32_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(shared, MAP_FAILED);
  auto* current = static_cast<volatile std::uint32_t*>(shared);
  *current = UINT32_MAX;
  const ChildOutcome outcome = RunInChild(
      [&] {
        const long start_kb = PeakRssKb();
        const int file = ::memfd_create("hostile", MFD_CLOEXEC);
        const std::string path = "/proc/self/fd/" + std::to_string(file);
        for (std::uint32_t i = 0; i < inputs.size(); ++i) {
          *current = i;
          if (::ftruncate(file, 0) != 0 || ::pwrite(file, inputs[i].bytes.data(), inputs[i].bytes.size(), 0) !=
                                                static_cast<ssize_t>(inputs[i].bytes.size()))
            return 2;
          JpegInPlace jpeg;
          if (FAILED(jpeg.Open(path.c_str())) || jpeg.Obstacle() != codec::JpegObstacle::kNone) continue;
          CRasterImage band;
          gdi::POINT origin{};
          if (FAILED(jpeg.LoadArea(gdi::RECT{10, 10, 50, 40}, &band, &origin))) continue;
          // A change in the band, coded back; a copy written must then decode.
          if (band.GetBits() != nullptr) band.GetBits()[0] ^= 0xFF;
          const std::string copy = folder + "/copy.jpg";
          CRasterImage check;
          if (SUCCEEDED(jpeg.StoreArea(band, nullptr)) && SUCCEEDED(jpeg.Save(copy.c_str(), nullptr, true)) &&
              FAILED(check.Load(copy.c_str())))
            return 3;
        }
        return PeakRssKb() - start_kb < 200 * 1024 ? 0 : 4;
      },
      {.time_limit_seconds = 60});
  const std::uint32_t last = *current;
  ::munmap(shared, sizeof(std::uint32_t));
  const std::string at = last < inputs.size() ? inputs[last].what : "(none)";
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(outcome.exited) << "the child ended by signal " << outcome.signal << " at " << at;
  EXPECT_NE(outcome.status, 3) << "a copy that does not decode, of " << at;
  EXPECT_NE(outcome.status, 4) << "more than 200 MB of memory";
  EXPECT_EQ(outcome.status, 0);
  EXPECT_EQ(last + 1, inputs.size());
}

}  // namespace
