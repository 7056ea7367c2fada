// pictora-cli in the interface language: its help, usage errors, warnings, the engine's messages
// and the summary all in one language, never mixed, and the program choosing it from the locale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "platform/codec/codec.h"
#include "support/chinese_text.h"
#include "support/scoped_language.h"

namespace fs = std::filesystem;

namespace {

// Flushes what was written and reads from the start, so call it once the writer has finished.
// Passing n to append keeps NUL bytes and the shorter last block right.
std::string Captured(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
  return text;
}

// Everything pictora-cli prints (both streams) for `args`.
std::string RunAndCapture(const std::vector<std::string>& args) {
  // fclose as the deleter closes both streams on return, which also removes the temporary files.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), std::fclose), err(std::tmpfile(), std::fclose);
  // The exit status is dropped because the callers mix runs that succeed with runs that are
  // refused and look only at the text.
  RunCli("pictora-cli", args, out.get(), err.get());
  return Captured(out.get()) + Captured(err.get());
}

void WritePng(const fs::path& path) {
  std::unique_ptr<codec::Bitmap> bitmap;
  ASSERT_EQ(codec::Bitmap::Create(40, 30, codec::kPixelFormat24bppRGB, &bitmap), codec::Status::Ok);
  codec::Guid clsid;
  ASSERT_TRUE(codec::FindEncoderByDescription(u"PNG", &clsid));
  ASSERT_EQ(codec::SaveImageToFile(*bitmap, path.c_str(), clsid, nullptr), codec::Status::Ok);
}

// Fragments expected from one language's output. They are searched for anywhere in it, so each
// must be distinctive enough not to turn up in the other language's text.
struct LanguageCase {
  shell::Language language;
  const char* help;
  const char* usage_error;
  const char* warning;
  const char* summary;
  const char* missing_target;
  const char* engine_message;
};

// Exactly two entries: the test picks "the other language" by comparing with the first one.
constexpr LanguageCase kCases[] = {
    {shell::Language::kChinese, "用法：pictora-cli [选项]", "未知选项 '--bogus'", "警告：水印在角落或边上时不旋转",
     "找到 2 个，成功 2 个，失败 0 个", "目标文件夹不存在：", "请输入一段用作水印的文字！"},
    {shell::Language::kEnglish, "Usage: pictora-cli [options]", "unknown option '--bogus'",
     "warning: the angle is not applied", "2 found, 2 stamped, 0 failed", "the target folder does not exist: ",
     "Please enter the text to use as the watermark!"},
};

TEST(CliLanguageTest, EveryLineFollowsTheInterfaceLanguage) {
  char pattern[] = "/tmp/pictora-cli-language-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const fs::path root = pattern, source = root / "in";
  fs::create_directory(source);
  // Two pictures, to agree with the counts in the summary texts above.
  WritePng(source / "a.png");
  WritePng(source / "b.png");

  for (const LanguageCase& c : kCases) {
    SCOPED_TRACE(c.help);
    const ScopedLanguage language(c.language);
    // Five runs, each bringing out a different message: the help, the unknown option, the angle
    // warning with the summary, the missing target, and the engine's refusal of an empty text.
    const std::string output = RunAndCapture({"--help"}) + RunAndCapture({"--bogus"}) +
                               RunAndCapture({"--text", "x", "--anchor", "top", "--angle", "30", source, root}) +
                               RunAndCapture({"--text", "x", source, root / "missing"}) +
                               RunAndCapture({"--text", "", source, root});
    for (const char* expected : {c.help, c.usage_error, c.warning, c.summary, c.missing_target, c.engine_message})
      EXPECT_NE(output.find(expected), std::string::npos) << expected << "\n" << output;
    // Comparing addresses works because c is a reference into kCases. A copy would never have the
    // address of the first entry.
    const LanguageCase& other = &c == &kCases[0] ? kCases[1] : kCases[0];
    // The engine's message is not in this list; for English, the search for Chinese characters
    // below covers it.
    for (const char* unexpected : {other.help, other.usage_error, other.warning, other.summary, other.missing_target})
      EXPECT_EQ(output.find(unexpected), std::string::npos) << unexpected;
    if (c.language == shell::Language::kEnglish) {
      // The default face is named 隶书 in the help; nothing else is Chinese.
      std::string rest = output;
      // Every occurrence is removed first, so any Chinese character still found is an untranslated
      // message.
      for (std::size_t at; (at = rest.find("隶书")) != std::string::npos;) rest.erase(at, std::string("隶书").size());
      EXPECT_FALSE(ContainsChinese(rest)) << rest;
    }
  }
  fs::remove_all(root);
}

// The program's --help under an environment of only `environment` (as `env -i` leaves it).
std::string HelpUnder(const std::string& environment) {
  // The program runs as a separate process, so the variables affect it alone, and nothing set on
  // the developer's machine leaks in. The quotes around its path allow for spaces.
  const std::string command = "env -i " + environment + " '" PICTORA_CLI_PATH "' --help 2>&1";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  // An empty result fails the caller's prefix check, so a pipe that cannot be opened does not pass
  // unnoticed.
  if (!pipe) return {};
  return Captured(pipe.get());
}

TEST(CliLanguageTest, ProgramChoosesItsLanguageFromTheLocale) {
  struct Case {
    const char* environment;
    const char* first_word;
  };
  // No locale and the C locale both give Chinese, and a locale that is neither Chinese nor English
  // gives English. LANGUAGE takes precedence over LANG, and so does PICTORA_LANG.
  const Case cases[] = {
      {"", "用法："},
      {"LANG=C", "用法："},
      {"LANG=zh_CN.UTF-8", "用法："},
      {"LANG=en_US.UTF-8", "Usage:"},
      {"LANG=de_DE.UTF-8", "Usage:"},
      {"LANG=en_US.UTF-8 LANGUAGE=zh_CN", "用法："},
      {"LANG=zh_CN.UTF-8 PICTORA_LANG=en", "Usage:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.environment);
    // The first word must stand at the very start, so a warning printed ahead of the help would
    // fail this too.
    EXPECT_EQ(HelpUnder(c.environment).rfind(c.first_word, 0), 0u);
  }
}

}  // namespace
