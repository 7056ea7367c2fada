// The sync lane: copies handed over are synced on the lane's thread and take their final names
// only when finished, each with its own outcome; a copy let go unfinished leaves nothing.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <set>

#include "image/atomic_save.h"
#include "image/image_fixtures.h"
#include "image/sync_lane.h"

namespace image_test {
namespace {

int OpenDescriptors() {
  int count = 0;
  DIR* listing = ::opendir("/proc/self/fd");
  while (listing != nullptr && ::readdir(listing) != nullptr) ++count;
  if (listing != nullptr) ::closedir(listing);
  return count;
}

// The inodes of the open files that have no name: the files made ahead.
std::set<ino_t> UnnamedOpenFiles() {
  std::set<ino_t> inodes;
  DIR* listing = ::opendir("/proc/self/fd");
  while (const struct dirent* entry = listing != nullptr ? ::readdir(listing) : nullptr) {
    struct stat info {};
    if (entry->d_name[0] != '.' && ::fstat(std::atoi(entry->d_name), &info) == 0 && S_ISREG(info.st_mode) &&
        info.st_nlink == 0)
      inodes.insert(info.st_ino);
  }
  if (listing != nullptr) ::closedir(listing);
  return inodes;
}

// The partial file of final name `name` in `folder` ("" when there is none).
std::string PartialOf(const std::vector<std::string>& names, const std::string& name) {
  for (const std::string& entry : names)
    if (IsPartialFileName(entry) && entry.rfind("." + name + ".", 0) == 0) return entry;
  return "";
}

using SyncLaneTest = TempFolderTest;

TEST_F(SyncLaneTest, EachCopyIsNamedWhenFinishedWithItsOwnOutcome) {
  enum class Trouble { kNone, kLinked, kFolder, kKept, kLetGo };
  struct Case {
    const char* name;
    Trouble trouble;
    SaveFailure::Kind expected;
  };
  static constexpr Case kCases[] = {
      {"a.jpg", Trouble::kNone, SaveFailure::Kind::kNone},
      {"b.jpg", Trouble::kLinked, SaveFailure::Kind::kReplaced},  // its partial name made a link meanwhile
      {"c.jpg", Trouble::kFolder, SaveFailure::Kind::kWriteFailed},  // a folder took the final name
      {"d.jpg", Trouble::kKept, SaveFailure::Kind::kExists},  // not to replace, and the name is taken
      {"e.jpg", Trouble::kLetGo, SaveFailure::Kind::kNone},   // its outcome never asked for
      {"f.jpg", Trouble::kNone, SaveFailure::Kind::kNone},
  };
  const std::string victim = Path("victim");
  WriteFile(victim, Bytes{'v'});
  WriteFile(Path("d.jpg"), Bytes{'o', 'l', 'd'});
  // A first save opens what every save keeps open (the process's status, for its umask).
  const auto nothing = [](int, int*) { return codec::Status::Ok; };
  ASSERT_HR_OK(SaveAtomically(Path("first"), nothing));
  ASSERT_EQ(::unlink(Path("first").c_str()), 0);
  const int descriptors = OpenDescriptors();
  {
    // Fewer places than copies: handing blocks until the lane has taken the earlier ones.
    SyncLane lane(2);
    std::vector<std::shared_ptr<PendingSave>> pending;
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      const Bytes bytes(100, static_cast<std::uint8_t>(c.name[0]));
      const auto write = [&](int fd, int*) {
        return ::write(fd, bytes.data(), bytes.size()) == 100 ? codec::Status::Ok : codec::Status::Win32Error;
      };
      SaveFailure failure;
      ASSERT_HR_OK(SaveAtomically(Path(c.name), write, &failure, c.trouble != Trouble::kKept, nullptr, &lane));
      ASSERT_NE(failure.waiting, nullptr);
      pending.push_back(std::move(failure.waiting));
    }
    // Written, and none of them named yet.
    const std::vector<std::string> written = Names(root_);
    EXPECT_EQ(written.size(), 2 + std::size(kCases)) << "victim, d.jpg and one partial file each";
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      const std::string partial = PartialOf(written, c.name);
      ASSERT_FALSE(partial.empty()) << c.name;
      if (c.trouble == Trouble::kLinked) {
        ASSERT_EQ(::unlink(Path(partial).c_str()), 0);
        ASSERT_EQ(::symlink(victim.c_str(), Path(partial).c_str()), 0);
      }
      if (c.trouble == Trouble::kFolder) {
        ASSERT_EQ(::mkdir(Path(c.name).c_str(), 0700), 0);
      }
      if (c.trouble == Trouble::kLetGo) pending[i].reset();
    }
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
      const Case& c = kCases[i];
      SCOPED_TRACE(c.name);
      if (!pending[i]) continue;
      const SaveFailure failure = pending[i]->Finish();
      EXPECT_EQ(failure.kind, c.expected);
      EXPECT_EQ(failure.error, c.trouble == Trouble::kFolder ? EISDIR : c.trouble == Trouble::kKept ? EEXIST : 0);
      EXPECT_EQ(pending[i]->Finish().kind, c.expected) << "a second call gives the first one's result";
    }
  }
  EXPECT_EQ(ReadFile(Path("a.jpg")), Bytes(100, 'a'));
  EXPECT_EQ(ReadFile(Path("f.jpg")), Bytes(100, 'f'));
  EXPECT_EQ(ReadFile(Path("d.jpg")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(ReadFile(victim), Bytes{'v'});
  EXPECT_TRUE(Names(Path("c.jpg")).empty());
  // No link and no partial file is left, the copy let go is not named, and every descriptor of
  // the copies is closed.
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"a.jpg", "c.jpg", "d.jpg", "f.jpg", "victim"}));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace image_test

namespace image_test {
namespace {

TEST_F(SyncLaneTest, MadeAheadFilesAreNamedOnlyByTheirSaveAndLeaveNothing) {
  // Each save after the folder is stocked takes a made-ahead file; one has its partial name
  // swapped for a link while it is written, and the link is found out at the rename.
  struct Case {
    const char* name;
    bool linked;
    SaveFailure::Kind expected;
  };
  static constexpr Case kCases[] = {
      {"c.jpg", false, SaveFailure::Kind::kNone},
      {"d.jpg", true, SaveFailure::Kind::kReplaced},
      {"e.jpg", false, SaveFailure::Kind::kNone},
  };
  const std::string victim = Path("victim");
  WriteFile(victim, Bytes{'v'});
  const auto nothing = [](int, int*) { return codec::Status::Ok; };
  ASSERT_HR_OK(SaveAtomically(Path("first"), nothing));
  ASSERT_EQ(::unlink(Path("first").c_str()), 0);
  const int descriptors = OpenDescriptors();
  {
    SyncLane lane(4, 1, 2);
    // Two saves ask for the folder: it is stocked from then on.
    for (const char* name : {"a.jpg", "b.jpg"}) {
      SaveFailure failure;
      ASSERT_HR_OK(SaveAtomically(Path(name), nothing, &failure, true, nullptr, &lane));
      ASSERT_NE(failure.waiting, nullptr);
      EXPECT_EQ(failure.waiting->Finish().kind, SaveFailure::Kind::kNone);
    }
    std::vector<std::string> saved = {"a.jpg", "b.jpg", "victim"};
    for (const Case& c : kCases) {
      SCOPED_TRACE(c.name);
      lane.AwaitMadeAhead(root_);
      // Made ahead, the files have no name: the folder shows nothing of them.
      EXPECT_EQ(Names(root_), saved);
      const std::set<ino_t> made_ahead = UnnamedOpenFiles();
      ASSERT_FALSE(made_ahead.empty());
      const auto write = [&](int fd, int*) {
        const std::string partial = PartialOf(Names(root_), c.name);
        if (partial.empty()) return codec::Status::GenericError;  // the file took no partial name
        if (c.linked && (::unlink(Path(partial).c_str()) != 0 || ::symlink(victim.c_str(), Path(partial).c_str()) != 0))
          return codec::Status::GenericError;
        return ::write(fd, c.name, 1) == 1 ? codec::Status::Ok : codec::Status::Win32Error;
      };
      SaveFailure failure;
      ASSERT_HR_OK(SaveAtomically(Path(c.name), write, &failure, true, nullptr, &lane));
      ASSERT_NE(failure.waiting, nullptr);
      EXPECT_EQ(failure.waiting->Finish().kind, c.expected);
      if (c.expected == SaveFailure::Kind::kNone) {
        EXPECT_EQ(ReadFile(Path(c.name)), Bytes{static_cast<std::uint8_t>(c.name[0])});
        struct stat named {};
        ASSERT_EQ(::stat(Path(c.name).c_str(), &named), 0);
        EXPECT_EQ(made_ahead.count(named.st_ino), 1u) << "the copy is a file made ahead";
        saved.push_back(c.name);
        std::sort(saved.begin(), saved.end());
      }
    }
  }
  EXPECT_EQ(ReadFile(victim), Bytes{'v'});
  // No link, no partial file and no descriptor is left of the files made ahead and not taken.
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"a.jpg", "b.jpg", "c.jpg", "e.jpg", "victim"}));
  EXPECT_EQ(OpenDescriptors(), descriptors);
}

}  // namespace
}  // namespace image_test
