/*
 * Checks folder listing against real folders: names come back as raw bytes in byte order, a link
 * is marked by what it points to, and a failed listing empties the caller's vector. The fixture's
 * Touch makes empty files; the failure cases start from a vector with a stale entry, so that
 * leftovers would show.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/shell/shell.h"
#include "shell/temp_folder.h"

namespace {

class ShellListFolder : public TempFolderTest {
 protected:
  void Touch(const std::string& name) {
    const int fd = ::open(Path(name).c_str(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
};

TEST_F(ShellListFolder, SortsByteNamesAndMarksFolders) {
  const std::string long_name(255, 'z');
  const std::string invalid_utf8 = "bad\xff\xfe.png";
  const std::string high_bytes = "\xe4\xb8\xad.jpg";  // 中.jpg in UTF-8
  for (const std::string& name : {std::string("b.png"), std::string("A.png"), std::string("a.png"),
                                  std::string("-rf"), std::string("new\nline"), invalid_utf8, high_bytes,
                                  long_name}) {
    Touch(name);
  }
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("sub", Path("link_to_sub").c_str()), 0);
  ASSERT_EQ(::symlink("b.png", Path("link_to_file").c_str()), 0);
  // A link to nothing is still listed, as an entry that is no folder.
  ASSERT_EQ(::symlink("missing", Path("dangling").c_str()), 0);

  std::vector<shell::FolderEntry> entries;
  ASSERT_TRUE(shell::ListFolder(root_, &entries));
  // Bytes compare as unsigned: '-' is 0x2D, 'A' 0x41, 'a' 0x61, 'z' 0x7A, and 0xE4 comes last.
  // "b.png" precedes "bad..." because '.' is 0x2E.
  const std::vector<std::pair<std::string, bool>> expected = {
      {"-rf", false}, {"A.png", false}, {"a.png", false}, {"b.png", false}, {invalid_utf8, false},
      {"dangling", false}, {"link_to_file", false}, {"link_to_sub", true}, {"new\nline", false},
      {"sub", true}, {long_name, false}, {high_bytes, false},
  };
  // Stops here on a difference, since the loop below indexes both lists by the expected size.
  ASSERT_EQ(entries.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(entries[i].name, expected[i].first);
    EXPECT_EQ(entries[i].is_directory, expected[i].second);
  }
}

TEST_F(ShellListFolder, EmptyFolderAndFailures) {
  std::vector<shell::FolderEntry> entries{{"stale", false}};
  ASSERT_TRUE(shell::ListFolder(root_, &entries));
  EXPECT_TRUE(entries.empty());

  Touch("file");
  entries = {{"stale", false}};
  EXPECT_FALSE(shell::ListFolder(Path("file"), &entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_FALSE(shell::ListFolder(Path("missing"), &entries));
  EXPECT_FALSE(shell::ListFolder("", &entries));
  // mkdtemp makes the folder with mode 0700; unless it is opened, "nobody" would be stopped here
  // and never reach "closed".
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("closed").c_str(), 0), 0);
  const std::string closed = Path("closed");
  EXPECT_EQ(RunUnprivileged([&] {
              std::vector<shell::FolderEntry> seen{{"stale", false}};
              // The answer must fit an exit status: 0 for a failure that emptied the vector, 1 for
              // an unexpected success, 2 for a stale entry left behind.
              return shell::ListFolder(closed, &seen) ? 1 : seen.empty() ? 0 : 2;
            }),
            0);
}

}  // namespace
