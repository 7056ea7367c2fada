// The single-instance marker: an exclusive lock (flock) on a file "brivolt" in the user's runtime
// folder ($XDG_RUNTIME_DIR/pictora, or /tmp/pictora-<uid> when XDG_RUNTIME_DIR is unset; a real
// folder of ours with mode 0700), and a local socket "brivolt.socket" beside it, served by the
// running instance's main window.
//
// The lock lasts as long as the holder's descriptor: it ends when the object is destroyed or the
// process dies, so a lock file left behind by a crash blocks nobody. A socket left behind by a
// crashed instance is not: only the lock holder knows no live instance serves it, and the lock
// holder may therefore remove a stale socket before it listens (the window's server does).
#pragma once

#include <string>

namespace shell {

class SingleInstance {
 public:
  enum class Outcome { kFirst, kAlreadyRunning, kError };

  // Tries to take the lock named `name` ("brivolt"). kFirst: this object holds it until it is
  // destroyed. kAlreadyRunning: another holder has it (another process, or another object of
  // this process: the lock is per open file). kError: the lock file cannot be made (the runtime
  // folder is missing or cannot be made, is a link, or is not ours with mode 0700).
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome outcome() const { return outcome_; }
  // Full path of the local socket the first instance's window serves ("" after kError from an
  // unusable runtime folder).
  const std::string& SocketPath() const { return socket_path_; }

  // The private runtime folder for Pictora's markers (created with mode 0700 when missing); ""
  // when it cannot be made or is not a real folder of ours with mode 0700.
  static std::string RuntimeFolder();

 private:
  Outcome outcome_ = Outcome::kError;
  int lock_fd_ = -1;
  std::string socket_path_;
};

}  // namespace shell
