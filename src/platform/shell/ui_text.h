// The interface language and the program's texts in both of its languages.
//
// Every text the program shows or prints is held as a UiText: the Chinese text (the program's
// own, unchanged) beside its English twin. Which one is shown follows one rule for the window
// and the command line alike: Chinese when the interface language is Chinese or not set (unset,
// "C", "POSIX"), English for every other language. PICTORA_LANG=zh|en overrides the rule.
#pragma once

#include <string>

namespace shell {

enum class Language { kChinese, kEnglish };

// The language the rule gives for these environment values (null or "" when unset): the first
// non-empty of LANGUAGE (its first entry), LC_ALL, LC_MESSAGES, LANG is the interface language.
// `pictora_lang` ("zh" or "en", as PICTORA_LANG holds it) decides before the rule; any other
// value of it is ignored.
Language LanguageFromEnvironment(const char* pictora_lang, const char* language, const char* lc_all,
                                 const char* lc_messages, const char* lang);

// The process's interface language: LanguageFromEnvironment over the process environment, read
// on the first call and kept, unless SetInterfaceLanguage chose one.
Language InterfaceLanguage();
// Chooses the interface language for the rest of the process (the window's tests draw both).
void SetInterfaceLanguage(Language language);

// One text of the program in both languages. Both are UTF-8 and never empty (a text that is
// meant to be empty is not a UiText).
struct UiText {
  const char* zh;
  const char* en;

  // The text in the interface language.
  const char* Get() const { return InterfaceLanguage() == Language::kEnglish ? en : zh; }
  const char* In(Language language) const { return language == Language::kEnglish ? en : zh; }
  operator std::string() const { return Get(); }
};

// printf into a string: for a text whose two forms hold the same conversions in the same order
// (FormatText(kSummary.Get(), found, ...)).
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace shell
