// Output names: the name pattern of a copy and the plan of every listed file's output path.
//
// A pattern is text with fields in braces: {prefix} ("Text_" or "Image_"), {name} (the source's
// whole file name), {stem} (the name without its extension), {ext} (the written format's
// extension without its dot: the source's own when the format follows the name), {n} (the file's
// number in the sorted list of all inputs) and {date} (the picture's EXIF date, else the file's
// modification day, as YYYY-MM-DD). The name is bytes like the source's: nothing is converted.
#pragma once

#include <string>

#include "engine/run_state.h"
#include "engine/stamp_settings.h"

// Whether `pattern` can name files: every "{" opens one of the fields above and is closed by
// "}", and there is no "/" (a copy never lands outside its folder of the target). False with the
// offending text in *bad.
bool CheckNamePattern(const std::string& pattern, std::string* bad);

// The pattern a run uses: NamePattern, or "{prefix}{name}" (the program's own names), or
// "{prefix}{stem}.{ext}" when a format is chosen.
std::string EffectiveNamePattern(const StampSettings& settings);

// Whether the run's names need each picture's date (the search then reads it).
bool NamesNeedDate(const StampSettings& settings);

struct NameFields {
  std::string prefix, name, ext, date;
  int number = 0;
};

// The pattern with its fields filled in; an unknown field stays as written.
std::string ExpandNamePattern(const std::string& pattern, const NameFields& fields);

// The stem of a file name: all before its last ".", unless that dot begins the name.
std::string NameStem(const std::string& name);

// Decides, in list order, every listed file's OutputPath in the target folder (its output
// folder below it) under the run's pattern with `prefix` ("Text_" or "Image_"), and what
// becomes of files that must not be written: one whose name is no file name ("", ".", ".."),
// one after another that writes the same path (kSameOutput), one whose output would replace one
// of the listed files when the user gave the pattern (kReplacesInput), and one whose output
// exists under ExistingOutputs kSkip (Skip) or kFail (kExists). Without any batch setting the
// paths are the target folder + "/" + prefix + name, as ever.
void PlanOutputs(const StampSettings& settings, RunState& state, const char* prefix);
