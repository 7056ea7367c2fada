// The single-instance marker: an exclusive lock (flock) on a file "brivolt" in the user's private
// runtime folder, and a local socket "brivolt.socket" beside it, served by the running instance's
// main window.
//
// The private folder is one that is really ours: a folder (not a link) owned by this user with
// mode 0700. It is $XDG_RUNTIME_DIR/pictora when XDG_RUNTIME_DIR names such a folder of ours;
// else $TMPDIR/pictora-<uid> (/tmp when TMPDIR is unset); when someone else made that one first,
// or a link stands there, a folder of ours $TMPDIR/pictora-<uid>-XXXXXX, made by mkdtemp when no
// such folder exists yet (the first in name order otherwise, so that every start finds the same).
// Another user's folders are never used or changed.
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
  enum class Outcome {
    kFirst,           // this object holds the lock until it is destroyed
    kAlreadyRunning,  // another holder has it (another process, or another object of this process)
    kUnavailable,     // no private folder of ours can be had: nothing marks this instance
    kError,           // the private folder is there, but the lock file cannot be made in it
  };

  // Tries to take the lock named `name` ("brivolt").
  explicit SingleInstance(const std::string& name);
  ~SingleInstance();
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  Outcome outcome() const { return outcome_; }
  // Full path of the local socket the first instance's window serves ("" when no private folder
  // can be had).
  const std::string& SocketPath() const { return socket_path_; }

  // After kAlreadyRunning: tries the lock again, for a start that waits for the holder. True,
  // with the outcome kFirst, once the holder has let go of it.
  bool TryAgain();

  // The private runtime folder for Pictora's markers, made when missing as above; "" when no
  // such folder can be had.
  static std::string RuntimeFolder();

 private:
  Outcome outcome_ = Outcome::kUnavailable;
  int lock_fd_ = -1;  // held open for kFirst, and for kAlreadyRunning so that TryAgain can lock it
  std::string socket_path_;
};

}  // namespace shell
