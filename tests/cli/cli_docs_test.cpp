// What documents the command line keeps up with it: every option of the parser is named by the
// help in both languages, by the manual page and by the bash, zsh and fish completions, and the
// bash completion really completes.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "cli/cli_options.h"
#include "support/scoped_language.h"

namespace {

std::string ReadSource(const std::string& relative) {
  std::ifstream in(std::string(PICTORA_SOURCE_DIR) + "/" + relative, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The manual page escapes its hyphens ("\-\-tile").
  for (std::size_t at; (at = text.find("\\-")) != std::string::npos;) text.erase(at, 1);
  return text;
}

TEST(CliDocsTest, EveryOptionIsDocumentedAndCompleted) {
  std::string zh_help, en_help;
  {
    const ScopedLanguage zh(shell::Language::kChinese);
    zh_help = CliUsage("pictora-cli");
  }
  {
    const ScopedLanguage en(shell::Language::kEnglish);
    en_help = CliUsage("pictora-cli");
  }
  const std::pair<const char*, std::string> documents[] = {
      {"Chinese help", zh_help},
      {"English help", en_help},
      {"data/man/pictora-cli.1", ReadSource("data/man/pictora-cli.1")},
      {"data/completions/pictora-cli.bash", ReadSource("data/completions/pictora-cli.bash")},
      {"data/completions/_pictora-cli", ReadSource("data/completions/_pictora-cli")},
      {"data/completions/pictora-cli.fish", ReadSource("data/completions/pictora-cli.fish")},
  };
  const std::vector<std::string> names = CliOptionNames();
  ASSERT_GT(names.size(), 15u);
  for (const auto& [name, text] : documents) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(text.empty());
    for (const std::string& option : names) {
      // fish names an option without its dashes ("-l tile").
      const bool named = text.find("--" + option) != std::string::npos || text.find("-l " + option + " ") != std::string::npos;
      EXPECT_TRUE(named) << "--" << option;
    }
  }
}

// What the bash completion offers for the words typed so far (the last one being completed).
std::string BashCompletes(const std::string& words) {
  const std::string command = "bash -c 'source \"" PICTORA_SOURCE_DIR "/data/completions/pictora-cli.bash\"; "
                              "COMP_WORDS=(pictora-cli " + words + "); COMP_CWORD=$((${#COMP_WORDS[@]} - 1)); "
                              "_pictora_cli; echo \"${COMPREPLY[*]}\"' 2>&1";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[512];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

TEST(CliDocsTest, BashCompletesOptionsAndAnchors) {
  EXPECT_EQ(BashCompletes("--crea"), "--create-target\n");
  EXPECT_EQ(BashCompletes("--anchor bottom-"), "bottom-left bottom-right\n");
  EXPECT_EQ(BashCompletes("--tr"), "--transparency\n");
}

}  // namespace
