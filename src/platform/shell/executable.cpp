// The running executable's folder and name, read from /proc/self/exe.
#include <limits.h>
#include <unistd.h>

#include <vector>

#include "platform/shell/shell.h"

namespace shell {
namespace {

std::string ExecutablePath() {
  // readlink gives no length up front; grow until the target fits with room to spare, so a
  // truncated result is never taken for the whole path.
  std::vector<char> buffer(PATH_MAX);
  for (int attempt = 0; attempt < 4; ++attempt) {
    const ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    if (length < 0) return std::string();
    if (static_cast<std::size_t>(length) < buffer.size()) return std::string(buffer.data(), static_cast<std::size_t>(length));
    buffer.resize(buffer.size() * 2);
  }
  return std::string();
}

}  // namespace

std::string ExecutableFolder() {
  const std::string path = ExecutablePath();
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ExecutableName() {
  const std::string path = ExecutablePath();
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace shell
