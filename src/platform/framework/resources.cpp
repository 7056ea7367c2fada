/*
 * Keeps two process-wide tables, one of icons and one of strings, that the register functions fill
 * and the load functions copy from.
 */
#include "platform/framework/resources.h"

#include <map>

namespace framework {
namespace {

// Built on first use, so a registration made during static initialisation finds a ready map.
std::map<UINT, HICON>& Icons() {
  static std::map<UINT, HICON> icons;
  return icons;
}

std::map<UINT, std::string>& Strings() {
  static std::map<UINT, std::string> strings;
  return strings;
}

}  // namespace

void RegisterIconResource(UINT id, const HICON& icon) { Icons()[id] = icon; }

HICON LoadIconResource(UINT id) {
  // find() rather than [], which would add an empty entry for an unknown id.
  const auto it = Icons().find(id);
  return it == Icons().end() ? HICON() : it->second;
}

void RegisterStringResource(UINT id, const std::string& text) { Strings()[id] = text; }

bool LoadStringResource(UINT id, std::string* text) {
  const auto it = Strings().find(id);
  if (it == Strings().end()) {
    text->clear();
    return false;
  }
  *text = it->second;
  return true;
}

}  // namespace framework
