// Every text of every layer in both interface languages: the program's Chinese text beside an
// English twin that carries the same conversions, mnemonic, accelerator and line breaks at its
// ends, and the dialog templates' captions either translated or free of Chinese.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "app/stamper_app.h"
#include "cli/cli_texts.h"
#include "engine/engine_texts.h"
#include "platform/framework/framework_texts.h"
#include "support/chinese_text.h"
#include "ui/stamper_resources.h"

namespace {

// The printf conversions of a text, in order ("%s", "%.2f", "%%" ...).
std::vector<std::string> Conversions(const std::string& text) {
  // Without the space flag, which no text uses: "100% of" is no conversion.
  static const std::regex kConversion(R"(%[-+#0]*(\*|\d+)?(\.(\*|\d+))?[diouxXfFeEgGcsp%])");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kConversion); it != std::sregex_iterator(); ++it)
    found.push_back(it->str());
  return found;
}

// How many mnemonics ("&X", not "&&") a caption holds.
int Mnemonics(const std::string& text) {
  int count = 0;
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] != '&') ++count;
    ++i;
  }
  return count;
}

// What follows a tab: a menu entry's accelerator ("Alt+F4"); for a caption, the rest.
std::string AfterTab(const std::string& text) {
  const std::size_t tab = text.find('\t');
  return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

std::string Leading(const std::string& text) { return text.substr(0, text.find_first_not_of(" \n\r")); }
std::string Trailing(const std::string& text) {
  const std::size_t last = text.find_last_not_of(" \n\r");
  return last == std::string::npos ? text : text.substr(last + 1);
}

// The English form without the names of Chinese faces, which it names as they are.
std::string WithoutFaceNames(std::string text) {
  for (std::size_t at; (at = text.find("隶书")) != std::string::npos;) text.erase(at, std::string("隶书").size());
  return text;
}

void ExpectBothLanguages(const shell::UiText& text) {
  ASSERT_NE(text.zh, nullptr);
  ASSERT_NE(text.en, nullptr);
  const std::string zh = text.zh, en = text.en;
  SCOPED_TRACE("zh: " + zh + "\nen: " + en);
  EXPECT_FALSE(en.empty());
  EXPECT_TRUE(ContainsChinese(zh)) << "the first form is the program's Chinese text";
  EXPECT_FALSE(ContainsChinese(WithoutFaceNames(en))) << "the English form holds Chinese";
  EXPECT_EQ(Conversions(zh), Conversions(en));
  EXPECT_EQ(Mnemonics(zh), Mnemonics(en));
  if (zh.find('\t') != std::string::npos && !ContainsChinese(AfterTab(zh))) {
    EXPECT_EQ(AfterTab(zh), AfterTab(en));
  }
  EXPECT_EQ(zh.find('\t') == std::string::npos, en.find('\t') == std::string::npos);
  EXPECT_EQ(Leading(zh), Leading(en));
  EXPECT_EQ(Trailing(zh), Trailing(en));
}

struct Layer {
  const char* name;
  std::vector<shell::UiText> texts;
};

TEST(ResourceTexts, EveryTextOfEveryLayerHasBothLanguages) {
  const Layer layers[] = {
      {"framework", framework::FrameworkTexts()},
      {"engine", EngineTexts()},
      {"ui", UiTexts()},
      {"app", {kStartupErrorText}},
      {"cli", CliTexts()},
  };
  for (const Layer& layer : layers) {
    SCOPED_TRACE(layer.name);
    EXPECT_FALSE(layer.texts.empty());
    for (const shell::UiText& text : layer.texts) ExpectBothLanguages(text);
  }
}

TEST(ResourceTexts, DialogTemplatesHoldEveryCaptionInBothLanguages) {
  for (const DialogTemplate* tmpl : {&StamperDialogTemplate(), &AboutDialogTemplate()}) {
    SCOPED_TRACE(tmpl->id);
    std::vector<TemplateCaption> captions = {tmpl->caption};
    for (const DialogItemTemplate& item : tmpl->items) captions.push_back(item.caption);
    int translated = 0;
    for (const TemplateCaption& caption : captions) {
      if (std::string(caption.zh) == caption.en) {
        // One text for both languages: a name, a number, "X:" — never Chinese left as it was.
        EXPECT_FALSE(ContainsChinese(caption.zh)) << caption.zh;
      } else {
        ExpectBothLanguages(shell::UiText{caption.zh, caption.en});
        ++translated;
      }
    }
    EXPECT_GT(translated, 0);
  }
}

}  // namespace
