/*
 * Checks the path queries, the creation of folders with their parents, the extension lookup and
 * the program's own location. The ShellPaths tests work on real entries in a temporary folder,
 * while the extension cases are plain text and need no fixture. Most checks are tables, so a new
 * case is a new row.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/shell/shell.h"
#include "shell/temp_folder.h"

namespace {

class ShellPaths : public TempFolderTest {};

TEST_F(ShellPaths, ExistsAndIsDirectory) {
  std::ofstream(Path("file")) << "x";
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(Path("folder").c_str(), Path("link").c_str()), 0);
  ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
  struct Case { const char* name; bool exists; bool folder; };
  // Links are followed: "link" counts as the folder it points to, and "dangling" counts as missing
  // although the link itself is there.
  static constexpr Case kCases[] = {
      {"file", true, false}, {"folder", true, true}, {"link", true, true},
      {"dangling", false, false}, {"missing", false, false}, {"folder/", true, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shell::PathFileExists(Path(c.name)), c.exists);
    EXPECT_EQ(shell::PathIsDirectory(Path(c.name)), c.folder);
  }
  EXPECT_FALSE(shell::PathFileExists(""));
}

TEST_F(ShellPaths, CreateDirectoryWithParents) {
  std::ofstream(Path("a_file")) << "x";
  ASSERT_EQ(::mkdir(Path("existing").c_str(), 0700), 0);
  // folder_after is what PathIsDirectory must say after the call. It is separate from the code
  // because kErrorAlreadyExists is returned for a plain file too, as for "a_file".
  struct Case { std::string path; int expected; bool folder_after; };
  // A file in the place of a parent gives kErrorPathNotFound, at the end of the path or further
  // up. The 300-byte name is over the usual limit of 255 bytes for one component.
  const Case cases[] = {
      {Path("one"), shell::kErrorSuccess, true},
      {Path("deep/er/and/deeper"), shell::kErrorSuccess, true},
      {Path("trailing/slash/"), shell::kErrorSuccess, true},
      {Path("existing"), shell::kErrorAlreadyExists, true},
      {Path("a_file"), shell::kErrorAlreadyExists, false},
      {Path("a_file/below"), shell::kErrorPathNotFound, false},
      {Path("a_file/below/more"), shell::kErrorPathNotFound, false},
      {"relative/path", shell::kErrorBadPathname, false},
      {"", shell::kErrorBadPathname, false},
      {Path(std::string(300, 'n')), shell::kErrorFilenameExcedRange, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(shell::CreateDirectoryWithParents(c.path), c.expected);
    if (!c.path.empty()) {
      EXPECT_EQ(shell::PathIsDirectory(c.path), c.folder_after);
    }
  }
  // The refused relative path must not have left even its first folder in the working directory.
  EXPECT_FALSE(shell::PathFileExists("relative"));
}

TEST_F(ShellPaths, CreateDirectoryWithoutPermission) {
  // Open to every user, so that an unprivileged child can reach the folder below.
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(Path("locked").c_str(), 0555), 0);
  // mkdir takes the umask out of its mode; chmod sets exactly 0555, which lets the child enter the
  // folder but not write in it.
  ASSERT_EQ(::chmod(Path("locked").c_str(), 0555), 0);
  const std::string target = Path("locked/a/b");
  // The super-user would pass the permission check, hence the child. Its error code comes back as
  // an exit status, so it has to lie between 0 and 254.
  EXPECT_EQ(RunUnprivileged([&] { return shell::CreateDirectoryWithParents(target); }), shell::kErrorAccessDenied);
  EXPECT_FALSE(shell::PathFileExists(Path("locked/a")));
}

TEST(ShellExtension, PathFindExtension) {
  struct Case { const char* path; const char* extension; };
  // Only the last dot after the last slash counts: "/out.old/Text_a" has no extension,
  // "Text_a.tar.gz" has ".gz", and "Text_a." has the bare dot. A leading dot counts as well, so
  // ".hidden" is all extension, unlike in std::filesystem.
  static constexpr Case kCases[] = {
      {"/out/Text_a.jpg", ".jpg"},      {"/out/Text_a.tar.gz", ".gz"},
      {"/out.old/Text_a", ""},          {"/out/Text_a.", "."},
      {"/out/.hidden", ".hidden"},      {"name.JPEG", ".JPEG"},
      {"", ""},                         {"/folder.d/", ""},
      {"no_dot", ""},                   {"/a.b/c.d/e", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(shell::PathFindExtension(std::string(c.path)), c.extension);
    const std::string narrow = c.path;
    // Widening byte by byte gives correct UTF-16 only for ASCII, so the table has to stay ASCII.
    const std::u16string wide(narrow.begin(), narrow.end());
    const std::string expected = c.extension;
    EXPECT_EQ(shell::PathFindExtension(wide), std::u16string(expected.begin(), expected.end()));
  }
}

TEST(ShellExecutable, FolderAndName) {
  const std::string folder = shell::ExecutableFolder();
  const std::string name = shell::ExecutableName();
  // This is the test program's own file name; renaming the built program means changing it here.
  EXPECT_EQ(name, "test_shell");
  // With an empty folder the last check would look for "/test_shell" instead.
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(shell::PathFileExists(folder + "/" + name));
}

}  // namespace
