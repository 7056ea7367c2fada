// Atomic saving: encode into a temporary file in the target folder, rename over the final name.
#include "image/atomic_save.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "image/folder_syncs.h"
#include "image/partial_files.h"

namespace {

constexpr const char* kPartialSuffix = ".pictora-partial-XXXXXX";
constexpr std::size_t kMaxNameBytes = 255;

// The umask, read without changing it (umask() can only be read by setting it, which would race
// with other threads creating files). Linux reports it in the process's status file, which is
// opened once and read again at every save: its text is made afresh at each read, so a umask set
// in between is seen, at one read per file instead of an open, a read and a close.
mode_t CurrentUmask() {
  static const int status = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
  constexpr const char* kField = "\nUmask:";
  char text[1024];
  const ssize_t got = status >= 0 ? ::pread(status, text, sizeof text - 1, 0) : -1;
  if (got <= 0) return 022;
  text[got] = '\0';
  const char* field = std::strstr(text, kField);
  unsigned value = 0;
  if (field == nullptr || std::sscanf(field + std::strlen(kField), " %o", &value) != 1) return 022;
  return static_cast<mode_t>(value & 0777);
}

// Gives `from` the name `to` only where no file has it; -1 with EEXIST otherwise. A file system
// without the kernel's no-replace rename gets a hard link and the old name removed, which is as
// safe; one without hard links either (some network and FAT file systems) gives the error.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  if (::link(from.c_str(), to.c_str()) != 0) return -1;
  ::unlink(from.c_str());
  return 0;
}

}  // namespace

std::string PartialFileTemplate(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const std::size_t room = kMaxNameBytes - 1 - std::strlen(kPartialSuffix);
  if (name.size() > room) name.resize(room);
  return folder + "." + name + kPartialSuffix;
}

bool IsPartialFileName(const std::string& name) {
  constexpr std::size_t kPlaceholders = 6;  // the X's that mkstemp fills in
  const std::size_t marker = std::strlen(kPartialSuffix) - kPlaceholders;
  if (name.size() < 1 + marker + kPlaceholders || name[0] != '.') return false;
  return name.compare(name.size() - kPlaceholders - marker, marker, kPartialSuffix, marker) == 0;
}

HRESULT SaveAtomically(const std::string& path, const codec::Bitmap& bitmap, const codec::Guid& clsid,
                       SaveFailure* failure, const codec::EncoderParameters* parameters, bool replace,
                       FolderSyncs* folders) {
  return SaveAtomically(
      path, [&](int fd, int* error) { return codec::SaveImageToDescriptor(bitmap, fd, clsid, parameters, error); },
      failure, replace, folders);
}

HRESULT SaveAtomically(const std::string& path, const DescriptorWriter& write, SaveFailure* failure, bool replace,
                       FolderSyncs* folders) {
  const auto fail = [failure](SaveFailure::Kind kind, int error) {
    if (failure != nullptr) *failure = {kind, error};
    return E_FAIL;
  };
  const std::size_t slash = path.rfind('/');
  // A final name the file system cannot hold fails before any work; the temporary name is
  // shortened to fit, so only the rename would find out.
  if (path.size() - (slash == std::string::npos ? 0 : slash + 1) > kMaxNameBytes)
    return fail(SaveFailure::Kind::kNameTooLong, ENAMETOOLONG);

  std::string temporary;
  const int fd = CreatePartialFile(PartialFileTemplate(path), &temporary);
  if (fd < 0) return fail(SaveFailure::Kind::kWriteFailed, errno);
  // mkstemp makes the file 0600; a saved picture gets the mode any new file of ours would get.
  ::fchmod(fd, 0666 & ~CurrentUmask());

  int error = 0;
  const codec::Status encoded = write(fd, &error);
  struct stat ours {}, named {};
  SaveFailure::Kind kind = SaveFailure::Kind::kNone;
  if (encoded != codec::Status::Ok) {
    kind = encoded == codec::Status::OutOfMemory ? SaveFailure::Kind::kNoMemory : SaveFailure::Kind::kWriteFailed;
  } else if (::fsync(fd) != 0 || ::fstat(fd, &ours) != 0) {
    kind = SaveFailure::Kind::kWriteFailed;
    error = errno;
  } else if ((replace ? ::rename(temporary.c_str(), path.c_str()) : RenameNoReplace(temporary, path)) != 0) {
    kind = errno == ENAMETOOLONG ? SaveFailure::Kind::kNameTooLong
           : errno == EEXIST && !replace ? SaveFailure::Kind::kExists
                                         : SaveFailure::Kind::kWriteFailed;
    error = errno;
  } else if (::lstat(path.c_str(), &named) != 0 || named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) {
    // The name renamed was no longer our file's: what came to `path` is someone else's (a link,
    // say) and goes again; our file, wherever its name went, is not the output.
    ::unlink(path.c_str());
    kind = SaveFailure::Kind::kReplaced;
  }
  const bool renamed = kind == SaveFailure::Kind::kNone || kind == SaveFailure::Kind::kReplaced;
  if (!renamed) ::unlink(temporary.c_str());
  ForgetPartialFile(temporary);
  // The lock goes with the descriptor, only now that the name is the output or gone. The data
  // is synced already: a failing close changes nothing on disk.
  ::close(fd);
  if (kind != SaveFailure::Kind::kNone) return fail(kind, error);
  const std::string folder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
  if (folders != nullptr) {
    folders->Add(folder);
  } else {
    SyncFolder(folder);
  }
  if (failure != nullptr) *failure = {};
  return S_OK;
}
