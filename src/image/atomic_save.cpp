// Atomic saving: encode into a temporary file in the target folder, rename over the final name.
#include "image/atomic_save.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kPartialSuffix = ".pictora-partial-XXXXXX";
constexpr std::size_t kMaxNameBytes = 255;

// The umask, read without changing it (umask() can only be read by setting it, which would race
// with other threads creating files). Linux reports it in /proc/self/status.
mode_t CurrentUmask() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
      unsigned value = 0;
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value & 0777);
        break;
      }
    }
    std::fclose(status);
  }
  return mask;
}

void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);  // makes the rename itself durable; a failure here loses nothing already written
  ::close(fd);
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

HRESULT SaveAtomically(const std::string& path, const codec::Bitmap& bitmap, const codec::Guid& clsid) {
  std::string temporary = PartialFileTemplate(path);
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return E_FAIL;
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  // mkstemp makes the file 0600; a saved picture gets the mode any new file of ours would get.
  ::fchmod(fd, 0666 & ~CurrentUmask());

  const bool encoded = codec::SaveImageToFile(bitmap, temporary.c_str(), clsid, nullptr) == codec::Status::Ok;
  // The encoder wrote through a descriptor of its own; syncing ours flushes the same file.
  const bool synced = encoded && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (!encoded || !synced || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return E_FAIL;
  }
  const std::size_t slash = path.rfind('/');
  SyncFolder(slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash));
  return S_OK;
}
