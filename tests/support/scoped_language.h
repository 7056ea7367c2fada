// Chooses the interface language for one test and gives back the one before.
#pragma once

#include "platform/shell/ui_text.h"

class ScopedLanguage {
 public:
  explicit ScopedLanguage(shell::Language language) : before_(shell::InterfaceLanguage()) {
    shell::SetInterfaceLanguage(language);
  }
  ~ScopedLanguage() { shell::SetInterfaceLanguage(before_); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  shell::Language before_;
};
