// Where the external test corpora (PngSuite and the BMP Suite) are found, and what a test that
// reads them does on a clone that lacks them.
//
// The folder is PICTORA_CORPUS_DIR from the environment (a relative value counts from the
// project's folder), else ../shared/corpus beside the project; it holds pngsuite/ and bmpsuite/.
// Without it a test that reads it is skipped with one line saying where to put them, unless
// PICTORA_REQUIRE_CORPUS=1 (as in CI), where the missing corpus fails the test instead.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace pictora_test {

inline std::string CorpusDir() {
  const char* chosen = std::getenv("PICTORA_CORPUS_DIR");
  if (chosen == nullptr || *chosen == '\0') return PICTORA_DEFAULT_CORPUS_DIR;
  const std::filesystem::path path(chosen);
  return path.is_absolute() ? path.string() : (std::filesystem::path(PICTORA_SOURCE_DIR) / path).string();
}

inline bool CorpusPresent() {
  const std::filesystem::path dir(CorpusDir());
  std::error_code ignored;
  return std::filesystem::is_directory(dir / "pngsuite", ignored) &&
         std::filesystem::is_directory(dir / "bmpsuite", ignored);
}

inline bool CorpusRequired() {
  const char* required = std::getenv("PICTORA_REQUIRE_CORPUS");
  return required != nullptr && std::string(required) == "1";
}

inline std::string CorpusMissingLine() {
  return "test corpus not found in " + CorpusDir() +
         ": put PngSuite in its pngsuite/ and the BMP Suite in its bmpsuite/ folder, or set "
         "PICTORA_CORPUS_DIR to the folder that holds them";
}

}  // namespace pictora_test

// The first statement of a test that reads the corpus: skips it (or, when the corpus is required,
// fails it) when the corpus is not there.
#define PICTORA_NEEDS_CORPUS()                                                     \
  do {                                                                             \
    if (!::pictora_test::CorpusPresent()) {                                        \
      if (::pictora_test::CorpusRequired()) FAIL() << ::pictora_test::CorpusMissingLine(); \
      GTEST_SKIP() << ::pictora_test::CorpusMissingLine();                         \
    }                                                                              \
  } while (0)
