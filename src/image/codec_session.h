// CodecSession: the process-wide start of the codec platform and the count of live image objects.
//
// The platform is started on first use (Load, Save, the filter build) and shut down when the last
// CRasterImage goes, so it may start and stop many times in one process. The token and the count
// are touched only under one re-entrant lock: an image object's destructor stops the platform
// while it already holds the lock.
#pragma once

#include <mutex>

class CodecSession {
 public:
  // Starts the codec platform unless it runs already. True when it runs after the call.
  static bool Start();
  // Shuts the platform down when it runs; nothing happens when it does not.
  static void Stop();

  // One more live CRasterImage (its constructor). Never starts the platform.
  static void AddImage();
  // One live CRasterImage fewer (its destructor); the last one going stops the platform.
  static void ReleaseImage();

  // What the session holds now, for diagnostics and tests.
  static bool IsRunning();
  static int LiveCount();

  // The session's lock, for callers that must keep the state still across several calls.
  static std::recursive_mutex& Lock();
};

// Counts as one more live image object from construction until Release() (or destruction):
// a platform started meanwhile keeps running while no image object lives. A run holds one from
// its folder search to its last stamped file, so that the search's trial object going does not
// stop the platform just before the renderers start it again, and the memory the trials used
// is still there for the stamping instead of given back and faulted in afresh.
class CodecHold {
 public:
  CodecHold();
  ~CodecHold();
  CodecHold(const CodecHold&) = delete;
  CodecHold& operator=(const CodecHold&) = delete;

  // Ends the hold now; the platform stops if no image object lives. Later calls do nothing.
  void Release();

 private:
  bool held_ = true;
};
