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
#include "image/sync_lane.h"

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
                       FolderSyncs* folders, SyncLane* lane) {
  return SaveAtomically(
      path, [&](int fd, int* error) { return codec::SaveImageToDescriptor(bitmap, fd, clsid, parameters, error); },
      failure, replace, folders, lane);
}

HRESULT SaveAtomically(const std::string& path, const DescriptorWriter& write, SaveFailure* failure, bool replace,
                       FolderSyncs* folders, SyncLane* lane) {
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
  int fd = -1;
  if (lane != nullptr) {
    // A partial file made ahead in the folder saves creating one here; it gets its name now.
    const std::string folder =
        slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
    const MadeAheadFile ahead = lane->MadeAhead(folder);
    if (ahead.Fd >= 0) {
      if (NamePartialFile(ahead.Fd, PartialFileTemplate(path), &temporary)) {
        fd = ahead.Fd;
      } else {
        // Not to be named here: the folder's saves make their own files from now on.
        ::close(ahead.Fd);
        lane->StopMadeAhead(folder);
      }
    }
  }
  if (fd < 0) fd = CreatePartialFile(PartialFileTemplate(path), &temporary);
  if (fd < 0) return fail(SaveFailure::Kind::kWriteFailed, errno);
  // A partial file is made 0600; a saved picture gets the mode any new file of ours would get.
  ::fchmod(fd, 0666 & ~CurrentUmask());

  int error = 0;
  const codec::Status encoded = write(fd, &error);
  if (encoded != codec::Status::Ok) {
    WrittenPartialFile unfinished{fd, temporary, path, replace, folders};
    DropPartialFile(unfinished);
    return fail(encoded == codec::Status::OutOfMemory ? SaveFailure::Kind::kNoMemory : SaveFailure::Kind::kWriteFailed,
                error);
  }
  WrittenPartialFile written{fd, std::move(temporary), path, replace, folders};
  if (lane != nullptr && failure != nullptr) {
    if (std::shared_ptr<PendingSave> pending = lane->Hand(written)) {
      *failure = {};
      failure->waiting = std::move(pending);
      return S_OK;
    }
  }
  const SaveFailure finished = FinishPartialFile(std::move(written));
  if (failure != nullptr) *failure = finished;
  return finished.kind == SaveFailure::Kind::kNone ? S_OK : E_FAIL;
}

SaveFailure FinishPartialFile(WrittenPartialFile file) {
  struct stat synced {};
  if (::fsync(file.Fd) != 0 || ::fstat(file.Fd, &synced) != 0) {
    const int error = errno;
    DropPartialFile(file);
    return {SaveFailure::Kind::kWriteFailed, error};
  }
  return RenamePartialFile(file, synced);
}

SaveFailure RenamePartialFile(WrittenPartialFile& file, const struct stat& ours) {
  const std::string& path = file.Path;
  const std::string& temporary = file.Temporary;
  int error = 0;
  struct stat named {};
  SaveFailure::Kind kind = SaveFailure::Kind::kNone;
  if ((file.Replace ? ::rename(temporary.c_str(), path.c_str()) : RenameNoReplace(temporary, path)) != 0) {
    kind = errno == ENAMETOOLONG ? SaveFailure::Kind::kNameTooLong
           : errno == EEXIST && !file.Replace ? SaveFailure::Kind::kExists
                                              : SaveFailure::Kind::kWriteFailed;
    error = errno;
  } else if (::lstat(path.c_str(), &named) != 0 || named.st_dev != ours.st_dev || named.st_ino != ours.st_ino) {
    // The name renamed was no longer our file's: what came to `path` is someone else's (a link,
    // say) and goes again; our file, wherever its name went, is not the output.
    ::unlink(path.c_str());
    kind = SaveFailure::Kind::kReplaced;
  }
  if (kind != SaveFailure::Kind::kNone && kind != SaveFailure::Kind::kReplaced) {
    DropPartialFile(file);
    return {kind, error};
  }
  ForgetPartialFile(temporary);
  // The lock goes with the descriptor, only now that the name is the output or gone. The data
  // is synced already: a failing close changes nothing on disk.
  ::close(file.Fd);
  file.Fd = -1;
  if (kind != SaveFailure::Kind::kNone) return {kind, error};
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : path.substr(0, slash);
  if (file.Folders != nullptr) {
    file.Folders->Add(folder);
  } else {
    SyncFolder(folder);
  }
  return {};
}

void DropPartialFile(WrittenPartialFile& file) {
  if (file.Fd < 0) return;
  ::unlink(file.Temporary.c_str());
  ForgetPartialFile(file.Temporary);
  ::close(file.Fd);
  file.Fd = -1;
}
