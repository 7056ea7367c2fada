// The single-instance marker: an exclusive lock on a file "brivolt" in the user's runtime folder
// (a folder of mode 0700 of our own below XDG_RUNTIME_DIR, or below /tmp when that is unset),
// and a local socket "brivolt" beside it, served by the running instance's main window.
#pragma once

#include <string>

namespace shell {

class SingleInstance {
 public:
  enum class Outcome { kFirst, kAlreadyRunning, kError };

  // Tries to take the lock named `name` ("brivolt"). kFirst: this process holds it until the
  // object is destroyed. kAlreadyRunning: another live process holds it. kError: the lock file
  // cannot be made (the runtime folder is missing, or not ours and private).
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome outcome() const { return outcome_; }
  // Full path of the local socket the first instance's window serves.
  const std::string& SocketPath() const { return socket_path_; }

  // The private runtime folder for Pictora's markers (created with mode 0700 when missing).
  static std::string RuntimeFolder();

 private:
  Outcome outcome_ = Outcome::kError;
  int lock_fd_ = -1;
  std::string socket_path_;
};

}  // namespace shell
