/*
 * Checks how the interface language is chosen from environment values and how a two-language text
 * follows that choice. The first test passes the values as arguments, so the real environment does
 * not matter; the second changes the language shared by the process and has to put it back.
 */
#include "platform/shell/ui_text.h"

#include <gtest/gtest.h>

namespace {

using shell::Language;

// A null pointer stands for an unset variable, distinct from an empty value. The fields run from
// the strongest variable to the weakest, in the order the function takes them.
struct EnvironmentCase {
  const char* pictora_lang;
  const char* language;
  const char* lc_all;
  const char* lc_messages;
  const char* lang;
  Language expected;
};

constexpr Language kZh = Language::kChinese;
constexpr Language kEn = Language::kEnglish;

// C and POSIX count as no choice and give Chinese, while a named language other than Chinese, such
// as de_DE, gives English.
constexpr EnvironmentCase kCases[] = {
    {nullptr, nullptr, nullptr, nullptr, nullptr, kZh},              // nothing set
    {nullptr, nullptr, nullptr, nullptr, "C", kZh},
    {nullptr, nullptr, nullptr, nullptr, "POSIX", kZh},
    {nullptr, nullptr, nullptr, nullptr, "C.UTF-8", kZh},
    {nullptr, nullptr, nullptr, nullptr, "zh_CN.UTF-8", kZh},
    {nullptr, nullptr, nullptr, nullptr, "zh_TW.Big5", kZh},
    {nullptr, nullptr, nullptr, nullptr, "en_US.UTF-8", kEn},
    {nullptr, nullptr, nullptr, nullptr, "de_DE.UTF-8", kEn},
    {nullptr, "", "", "", "fr_FR.UTF-8", kEn},                       // empty values count as unset
    {nullptr, nullptr, nullptr, "en_GB.UTF-8", "zh_CN.UTF-8", kEn},  // LC_MESSAGES before LANG
    {nullptr, nullptr, "zh_CN.UTF-8", "en_GB.UTF-8", "en_US", kZh},  // LC_ALL before LC_MESSAGES
    {nullptr, "en_US:zh_CN", "zh_CN.UTF-8", nullptr, nullptr, kEn},  // LANGUAGE first, its first entry
    {nullptr, "zh_CN:en", nullptr, nullptr, "en_US.UTF-8", kZh},
    {"en", nullptr, nullptr, nullptr, "zh_CN.UTF-8", kEn},           // the override decides
    {"zh", nullptr, nullptr, nullptr, "en_US.UTF-8", kZh},
    {"xx", nullptr, nullptr, nullptr, "en_US.UTF-8", kEn},           // an unknown override is ignored
};

TEST(UiText, LanguageFollowsTheEnvironmentRule) {
  for (const EnvironmentCase& c : kCases) {
    // A null pointer must not be added to a std::string, so unset values are replaced before the
    // trace is built.
    SCOPED_TRACE(std::string("LANGUAGE=") + (c.language ? c.language : "(unset)") +
                 " LC_ALL=" + (c.lc_all ? c.lc_all : "(unset)") +
                 " LC_MESSAGES=" + (c.lc_messages ? c.lc_messages : "(unset)") +
                 " LANG=" + (c.lang ? c.lang : "(unset)") +
                 " PICTORA_LANG=" + (c.pictora_lang ? c.pictora_lang : "(unset)"));
    EXPECT_EQ(shell::LanguageFromEnvironment(c.pictora_lang, c.language, c.lc_all, c.lc_messages, c.lang),
              c.expected);
  }
}

TEST(UiText, GetFollowsTheChosenLanguage) {
  constexpr shell::UiText kText{"完成", "Done"};
  const Language before = shell::InterfaceLanguage();
  shell::SetInterfaceLanguage(Language::kEnglish);
  EXPECT_STREQ(kText.Get(), "Done");
  EXPECT_EQ(std::string(kText), "Done");
  shell::SetInterfaceLanguage(Language::kChinese);
  EXPECT_STREQ(kText.Get(), "完成");
  // In() answers for the language it is given, even while Chinese is the current one.
  EXPECT_STREQ(kText.In(Language::kEnglish), "Done");
  // The checks above are EXPECTs, which do not return on failure, so this line is still reached
  // and later tests see the earlier language.
  shell::SetInterfaceLanguage(before);
}

}  // namespace
