/*
 * Keeps icons and strings in two separate maps, so an icon and a string may share an id. Strings
 * are stored in both languages and the choice is made at each load, so a language change shows at
 * the next load.
 */
#include "platform/framework/resources.h"

#include <map>

namespace framework {
namespace {

// Created on first use, so registering works even during static initialisation.
std::map<UINT, HICON>& Icons() {
  static std::map<UINT, HICON> icons;
  return icons;
}

struct StringResource {
  std::string zh, en;
};

std::map<UINT, StringResource>& Strings() {
  static std::map<UINT, StringResource> strings;
  return strings;
}

}  // namespace

void RegisterIconResource(UINT id, const HICON& icon) { Icons()[id] = icon; }

// Uses find, since operator[] would add an empty entry for an unknown id.
HICON LoadIconResource(UINT id) {
  const auto it = Icons().find(id);
  return it == Icons().end() ? HICON() : it->second;
}

void RegisterStringResource(UINT id, const std::string& text) { Strings()[id] = {text, text}; }

void RegisterStringResource(UINT id, const shell::UiText& text) { Strings()[id] = {text.zh, text.en}; }

bool LoadStringResource(UINT id, std::string* text) {
  const auto it = Strings().find(id);
  if (it == Strings().end()) {
    text->clear();
    return false;
  }
  *text = shell::InterfaceLanguage() == shell::Language::kEnglish ? it->second.en : it->second.zh;
  return true;
}

}  // namespace framework
