/*
 * Settles the interface language for the process and formats the program's messages. The first
 * InterfaceLanguage call works the language out from the environment and caches it in one atomic;
 * later calls only read it, and SetInterfaceLanguage overwrites it. FormatText uses none of this
 * state.
 */
#include "platform/shell/ui_text.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace shell {
namespace {

// 0: not decided yet; 1 + the Language otherwise.
std::atomic<int> g_language{0};

bool IsSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

Language LanguageFromEnvironment(const char* pictora_lang, const char* language, const char* lc_all,
                                 const char* lc_messages, const char* lang) {
  if (IsSet(pictora_lang)) {
    const std::string_view forced(pictora_lang);
    if (forced == "zh") return Language::kChinese;
    if (forced == "en") return Language::kEnglish;
  }
  std::string_view chosen;
  if (IsSet(language)) {
    chosen = language;
    chosen = chosen.substr(0, chosen.find(':'));  // the list's first, preferred entry
  }
  // A LANGUAGE of ":zh" has an empty first entry, so chosen is still empty here and the locale
  // variables get their turn, LC_ALL first.
  for (const char* value : {lc_all, lc_messages, lang}) {
    if (!chosen.empty()) break;
    if (IsSet(value)) chosen = value;
  }
  // Unset, the C locale and POSIX keep the program's own language, as do all forms of Chinese
  // (zh, zh_CN.UTF-8, zh_TW, zh_HK.Big5 ...).
  if (chosen.empty() || chosen == "C" || chosen == "POSIX" || chosen.starts_with("C.") || chosen.starts_with("zh"))
    return Language::kChinese;
  return Language::kEnglish;
}

Language InterfaceLanguage() {
  int decided = g_language.load(std::memory_order_acquire);
  if (decided == 0) {
    const Language language =
        LanguageFromEnvironment(std::getenv("PICTORA_LANG"), std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                                std::getenv("LC_MESSAGES"), std::getenv("LANG"));
    int expected = 0;
    // Stores only while the value is still 0, so a choice another thread made meanwhile wins; the
    // reload returns whichever value stands.
    g_language.compare_exchange_strong(expected, 1 + static_cast<int>(language), std::memory_order_acq_rel);
    decided = g_language.load(std::memory_order_acquire);
  }
  return static_cast<Language>(decided - 1);
}

void SetInterfaceLanguage(Language language) {
  g_language.store(1 + static_cast<int>(language), std::memory_order_release);
}

std::string FormatText(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  std::va_list again;
  // The measuring pass uses up args, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text;
  if (length > 0) {
    text.resize(static_cast<std::size_t>(length));
    // The limit counts the terminator: 5 characters are written with a limit of 6.
    std::vsnprintf(text.data(), text.size() + 1, format, again);
  }
  va_end(again);
  return text;
}

}  // namespace shell
