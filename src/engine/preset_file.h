// Preset files: a run's options kept in a small TOML file that the window and the command line
// both load and save. Each key is an option's long name ("anchor", "transparency", "bold"), its
// value a string, a number or (for an option without a value) a boolean:
//
//     text = "© Pictora"
//     anchor = "bottom-right"
//     transparency = 30
//     bold = true
//
// What the keys mean is the reader's: this file only carries them.
#pragma once

#include <string>
#include <vector>

#include "platform/gdi/types.h"
#include "platform/shell/ui_text.h"

struct PresetEntry {
  enum class Kind { kText, kNumber, kFlag };
  std::string Name;
  std::string Value;  // the text; a number as written; a flag "true" or "false"
  Kind Type = Kind::kText;
  bool operator==(const PresetEntry&) const = default;
};

// The file cannot be read: its path, then why (the parser's own words, with the line).
inline constexpr shell::UiText kPresetUnreadable{"无法读取预设文件 %s：%s", "cannot read the preset %s: %s"};
// A key holds a list or a table: its name.
inline constexpr shell::UiText kPresetBadValue{"预设中 %s 的值应为字符串、数字或 true/false",
                                               "the preset's %s must be a string, a number or true/false"};
// The file cannot be written: its path, then the system's words.
inline constexpr shell::UiText kPresetUnwritable{"无法写入预设文件 %s：%s", "cannot write the preset %s: %s"};

// Reads the preset at `path` into *entries, sorted by key. False with a one-line reason in
// *error when the file cannot be opened, is not TOML, or holds a value of another kind.
bool ReadPresetFile(const std::string& path, std::vector<PresetEntry>* entries, std::string* error);

// Writes `entries` as a preset to `path`, replacing it whole: the file appears complete or not
// at all. A number that does not read as one is written as a string. False with a reason in
// *error when it cannot be written.
bool WritePresetFile(const std::string& path, const std::vector<PresetEntry>& entries, std::string* error);

// A number as a preset writes it: the shortest text that reads back as the same value.
std::string PresetNumber(double value);

// A colour as a preset writes it: "RRGGBB" in hexadecimal.
std::string PresetColour(gdi::COLORREF color);

// The entries of a preset as they are made, one key after another, in the order written.
class PresetEntryList {
 public:
  void Text(const char* name, const std::string& value) { Entries.push_back({name, value, PresetEntry::Kind::kText}); }
  void Number(const char* name, double value) {
    Entries.push_back({name, PresetNumber(value), PresetEntry::Kind::kNumber});
  }
  void Flag(const char* name, bool value) {
    Entries.push_back({name, value ? "true" : "false", PresetEntry::Kind::kFlag});
  }

  std::vector<PresetEntry> Entries;
};
