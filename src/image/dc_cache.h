// DcCache: up to four free memory device contexts kept for reuse, so that writing a colour table
// does not make and delete a context each time. Each slot is read and written only by an atomic
// exchange, without a lock, so Take and Give may overlap on several threads.
#pragma once

#include <memory>

#include "platform/gdi/dc.h"

class DcCache {
 public:
  static constexpr int kSlotCount = 4;

  // A free memory device context: the first one found in slots 0 to 3, else a new one made for
  // the screen. Null only when no new context can be made.
  static std::unique_ptr<gdi::Dc> Take();
  // Takes `dc` back (it should hold nothing of the caller's). It lands in slot 0; the contexts up
  // to the first empty slot move up by one, and when all four slots were full the one pushed out
  // of slot 3 is deleted. A null dc is ignored.
  static void Give(std::unique_ptr<gdi::Dc> dc);

  // Number of contexts held now (for tests and diagnostics; other threads may change it).
  static int CachedCount();
};
