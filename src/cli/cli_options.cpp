/*
 * Turns the command line into a filled CliOptions, or into one error message and false. The
 * arguments are first split into name and value pairs and positional paths; the pairs are then
 * applied in order, after the entries of a preset file, and last the combinations are checked. The
 * command line and the preset both go through Apply, so a value is judged by the same rules
 * wherever it comes from. Small parsers below it check the text and the range, and report failure
 * by their result, leaving the message to Apply.
 */
#include "cli/cli_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "cli/cli_texts.h"
#include "engine/memory_budget.h"
#include "engine/output_names.h"

namespace {

// Takes the whole text as a decimal number within [min, max], and leaves *out alone on failure.
// The limits must fit an int, since the checked long is then narrowed to one.
bool ParseInt(const std::string& text, long min, long max, int* out) {
  if (text.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for this one.
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  // Text with no number in it also fails here: strtol then leaves `end` at the start, which is not
  // the terminator. "12px" stops at 'p' and fails too.
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // strtod reads "inf" and "nan" without an error, so isfinite has to turn them away.
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

// Six hex digits in the order red, green, blue, with or without one leading '#': "#FF8000" gives
// red 255, green 128, blue 0.
bool ParseColor(std::string text, gdi::COLORREF* out) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return false;
  for (char c : text) {
    // The cast is needed because isxdigit is undefined for a negative char, which a byte of
    // non-ASCII text can be.
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
  *out = gdi::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb));
  return true;
}

// Splits at the first comma, so "10,20,30" fails on the rest "20,30". x may already be written
// when y fails; use neither unless the result is true.
bool ParsePoint(const std::string& text, int* x, int* y) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
  // The lowest int is written as a subtraction because 2147483648 does not fit a 32-bit long
  // before the minus sign is applied.
  return ParseInt(text.substr(0, comma), -2147483647L - 1, 2147483647L, x) &&
         ParseInt(text.substr(comma + 1), -2147483647L - 1, 2147483647L, y);
}

// A percentage "N%" with N in (0, max]; false for anything else, a bare number included.
bool ParsePercent(const std::string& text, double max, double* out) {
  if (text.size() < 2 || text.back() != '%') return false;
  double value = 0;
  if (!ParseDouble(text.substr(0, text.size() - 1), &value) || !(value > 0) || value > max) return false;
  *out = value;
  return true;
}

// "VALUE[:RRGGBB]": the part before the colour, and the colour when one is given.
bool SplitColor(const std::string& text, std::string* value, gdi::COLORREF* color) {
  // Without a colon, find gives npos and substr takes the whole text as the value; *color then
  // keeps what it held, so a colour set earlier stays.
  const auto colon = text.find(':');
  *value = text.substr(0, colon);
  return colon == std::string::npos || ParseColor(text.substr(colon + 1), color);
}

// "X,Y[,BLUR]" of the shadow.
bool ParseShadow(const std::string& text, CliOptions* o) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    // After the last comma, `comma` is npos and the length is far too large; substr cuts it to the
    // end of the text. An empty part, as in "3,,4", is kept and later refused by ParseInt.
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  // Reset first, so that "3,4" on the command line does not keep the blur of a preset's "1,1,9".
  o->shadow_blur = 0;
  return ParseInt(parts[0], -1000, 1000, &o->shadow_x) && ParseInt(parts[1], -1000, 1000, &o->shadow_y) &&
         (parts.size() == 2 || ParseInt(parts[2], 0, 200, &o->shadow_blur));
}

// Options that take a value, and those that do not.
constexpr std::string_view kValued[] = {"text", "image", "font", "size", "color", "anchor", "at",
                                        "angle", "transparency", "jobs", "memory", "margin", "outline",
                                        "shadow", "files-from", "format", "quality", "name", "existing",
                                        "metadata", "jpeg-path", "preset", "save-preset", "report", "shard"};
constexpr std::string_view kFlags[] = {"bold", "italic", "underline", "strikeout", "tile",
                                       "create-target", "quiet", "open", "help", "version",
                                       "recursive", "lossless", "null"};
// Options a preset cannot hold: they name the run's own files or ask for something else.
constexpr std::string_view kNotInPresets[] = {"files-from", "null", "report", "shard", "preset",
                                              "save-preset", "help", "version"};

bool IsIn(std::string_view name, const auto& list) {
  for (std::string_view entry : list) {
    if (entry == name) return true;
  }
  return false;
}

// Declared ahead because ApplyPreset calls it.
bool Apply(const std::string& name, const std::string& value, CliOptions* o, std::string* error);

// The options of the preset at `path`, each as if given on the command line before the others.
// A flag set to false is as if not given.
bool ApplyPreset(const std::string& path, CliOptions* o, std::string* error) {
  std::vector<PresetEntry> entries;
  if (!ReadPresetFile(path, &entries, error)) return false;
  for (const PresetEntry& entry : entries) {
    const bool flag = IsIn(entry.Name, kFlags);
    // Refusing "preset" here also matters for `path`, which refers to the caller's
    // options->preset: an entry that changed it would change the path while the loop still uses it
    // for messages.
    if ((!flag && !IsIn(entry.Name, kValued)) || IsIn(entry.Name, kNotInPresets)) {
      *error = shell::FormatText(kPresetUnknownKey.Get(), path.c_str(), entry.Name.c_str());
      return false;
    }
    // The entry's type must match the option's: a flag needs a true or false entry, and an option
    // with a value must not have one.
    if (flag != (entry.Type == PresetEntry::Kind::kFlag)) {
      *error = shell::FormatText(flag ? kPresetNeedsFlag.Get() : kPresetNeedsValue.Get(), path.c_str(),
                                 entry.Name.c_str());
      return false;
    }
    if (flag && entry.Value != "true") continue;
    if (!Apply(entry.Name, flag ? std::string() : entry.Value, o, error)) return false;
  }
  return true;
}

// Stores one option in `o`, or sets *error and returns false. A name without a branch falls
// through to true, so callers must first check it against kValued and kFlags, and a new option
// needs both its table entry and a branch here. Fields may be partly written on failure. Flags
// ignore `value` and are only ever switched on.
bool Apply(const std::string& name, const std::string& value, CliOptions* o, std::string* error) {
  auto bad = [&](const shell::UiText& what) {
    *error = shell::FormatText(kBadValue.Get(), name.c_str(), value.c_str(), what.Get());
    return false;
  };
  if (name == "text") {
    // Kept apart from the text itself, so that an empty text still counts as an overlay given.
    o->has_text = true;
    o->text = value;
  } else if (name == "image") {
    o->has_image = true;
    o->image_path = value;
  } else if (name == "font") {
    if (value.empty()) return bad(kNeedFaceName);
    o->font_face = value;
  } else if (name == "size") {
    if (!value.empty() && value.back() == '%') {
      if (!ParsePercent(value, 100, &o->size_percent)) return bad(kNeedSizePercent);
    } else if (!ParseDouble(value, &o->font_points) || o->font_points < 1 || o->font_points > 1000) {
      return bad(kNeedPoints);
    }
  } else if (name == "margin") {
    // Cleared so that a later margin in pixels replaces an earlier percentage: a preset's "5%"
    // followed by "20" leaves 0 percent and 20 pixels.
    o->margin_percent = 0;
    if (!value.empty() && value.back() == '%') {
      if (!ParsePercent(value, 50, &o->margin_percent)) return bad(kNeedMarginPercent);
    } else if (!ParseInt(value, 0, 100000, &o->margin_pixels)) {
      return bad(kNeedMargin);
    }
  } else if (name == "outline") {
    std::string width;
    if (!SplitColor(value, &width, &o->outline_color) || !ParseInt(width, 0, 200, &o->outline_width))
      return bad(kNeedOutline);
  } else if (name == "shadow") {
    std::string offsets;
    if (!SplitColor(value, &offsets, &o->shadow_color) || !ParseShadow(offsets, o)) return bad(kNeedShadow);
    o->shadow = true;
  } else if (name == "color") {
    if (!ParseColor(value, &o->color)) return bad(kNeedColor);
  } else if (name == "anchor") {
    if (!ParseAnchor(value, &o->anchor_cell)) return bad(kNeedAnchor);
  } else if (name == "at") {
    if (!ParsePoint(value, &o->exact_x, &o->exact_y)) return bad(kNeedPoint);
    o->exact = true;
  } else if (name == "angle") {
    if (!ParseDouble(value, &o->angle)) return bad(kNeedDegrees);
    // Records that an angle was given, which the value cannot show when it is 0.
    o->angle_given = true;
  } else if (name == "transparency") {
    if (!ParseInt(value, 0, 100, &o->transparency)) return bad(kNeedTransparency);
  } else if (name == "jobs") {
    if (!ParseInt(value, 1, 1024, &o->jobs)) return bad(kNeedJobs);
  } else if (name == "memory") {
    if (!ParseMemorySize(value, &o->memory_bytes)) return bad(kNeedMemory);
  } else if (name == "files-from") {
    if (value.empty()) return bad(kNeedFile);
    o->files_from = value;
  } else if (name == "format") {
    if (!ParseOutputFormat(value, &o->format)) return bad(kNeedFormat);
  } else if (name == "quality") {
    if (!ParseInt(value, 1, 100, &o->quality)) return bad(kNeedQuality);
  } else if (name == "name") {
    std::string part;
    if (value.empty()) return bad(kNeedPattern);
    if (!CheckNamePattern(value, &part)) {
      *error = shell::FormatText(kBadPattern.Get(), value.c_str(), part.c_str());
      return false;
    }
    o->name_pattern = value;
  } else if (name == "existing") {
    if (!ParseExistingOutputs(value, &o->existing)) return bad(kNeedExisting);
  } else if (name == "metadata") {
    if (!ParseMetadataChoice(value, &o->metadata)) return bad(kNeedMetadata);
  } else if (name == "jpeg-path") {
    if (!ParseJpegPath(value, &o->jpeg_path)) return bad(kNeedJpegPath);
  } else if (name == "preset" || name == "save-preset" || name == "report") {
    if (value.empty()) return bad(kNeedFile);
    (name == "preset" ? o->preset : name == "report" ? o->report : o->save_preset) = value;
  } else if (name == "shard") {
    std::string why;
    // The lambda captures nothing and so converts to the plain function pointer ParseShard takes;
    // getenv itself returns char* and does not match that type.
    if (!ParseShard(value, [](const char* variable) -> const char* { return std::getenv(variable); },
                    &o->shard_index, &o->shard_count, &why)) {
      *error = shell::FormatText(kBadValue.Get(), name.c_str(), value.c_str(), why.c_str());
      return false;
    }
  } else if (name == "recursive") {
    o->recursive = true;
  } else if (name == "lossless") {
    o->lossless = true;
  } else if (name == "null") {
    o->null_separated = true;
  } else if (name == "bold") {
    o->bold = true;
  } else if (name == "italic") {
    o->italic = true;
  } else if (name == "underline") {
    o->underline = true;
  } else if (name == "strikeout") {
    o->strikeout = true;
  } else if (name == "tile") {
    o->tile = true;
  } else if (name == "create-target") {
    o->create_target = true;
  } else if (name == "quiet") {
    o->quiet = true;
  } else if (name == "open") {
    o->open_when_done = true;
  } else if (name == "help") {
    o->show_help = true;
  } else if (name == "version") {
    o->show_version = true;
  }
  return true;
}

}  // namespace

// Cells are numbered row by row from 0 at the top left to 8 at the bottom right, so "bottom-left"
// is 6. Names are matched in lower case only.
bool ParseAnchor(const std::string& text, int* cell) {
  static constexpr std::string_view kNames[][2] = {
      {"top-left", "0"},    {"top", "1"},    {"top-right", "2"},     {"left", "3"},   {"center", "4"},
      {"centre", "4"},      {"right", "5"},  {"bottom-left", "6"},   {"bottom", "7"}, {"bottom-right", "8"}};
  for (const auto& entry : kNames) {
    if (text == entry[0]) {
      *cell = entry[1][0] - '0';
      return true;
    }
  }
  // The length check keeps out forms strtol would accept, such as "+4" or "04".
  return text.size() == 1 && ParseInt(text, 0, 8, cell);
}

// Works in three passes: split the arguments, apply the preset, apply the given options over it.
// *options starts from the defaults and may be partly filled when the result is false.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  *options = CliOptions{};
  std::vector<std::string> positional;
  // The options as given, applied once a preset among them has been read.
  std::vector<std::pair<std::string, std::string>> given;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // An empty argument and a lone "-" are too short to be options and count as paths.
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (!options_ended && arg.size() > 1 && arg[0] == '-' && arg != "-") {
        if (arg == "-h" || arg == "-0") {
          given.emplace_back(arg == "-h" ? "help" : "null", "");
          continue;
        }
        *error = shell::FormatText(kUnknownOption.Get(), arg.c_str());
        return false;
      }
      positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    std::string name = arg.substr(2);
    std::string value;
    bool has_value = false;
    // Only the first '=' splits, so "--text=a=b" has the value "a=b". "--text=" gives an empty
    // value and, through has_value, does not take the next argument.
    if (const auto eq = name.find('='); eq != std::string::npos) {
      value = name.substr(eq + 1);
      name.erase(eq);
      has_value = true;
    }
    if (IsIn(name, kValued)) {
      if (!has_value) {
        if (i + 1 >= args.size()) {
          *error = shell::FormatText(kNeedsValue.Get(), name.c_str());
          return false;
        }
        // The next argument is taken whatever it looks like, which is what lets "--angle -30" work
        // although a lone "-30" is refused as an unknown option.
        value = args[++i];
      }
    } else if (IsIn(name, kFlags)) {
      if (has_value) {
        *error = shell::FormatText(kTakesNoValue.Get(), name.c_str());
        return false;
      }
    } else {
      *error = shell::FormatText(kUnknownOption.Get(), ("--" + name).c_str());
      return false;
    }
    given.emplace_back(name, value);
  }
  for (const auto& [name, value] : given) {
    // Finds the preset's path before anything else is applied, so its place among the arguments
    // does not matter. With several, the last one wins and only that file is read.
    if (name == "preset" && !Apply(name, value, options, error)) return false;
  }
  if (!options->preset.empty() && !ApplyPreset(options->preset, options, error)) return false;
  // Applied after the preset, so a value given here replaces the preset's.
  for (const auto& [name, value] : given) {
    if (!Apply(name, value, options, error)) return false;
  }
  // Leaves before the checks below, so help and version need neither an overlay nor folders. A
  // malformed option has already failed by now.
  if (options->show_help || options->show_version) return true;
  // A preset can be saved without a run, and then needs no overlay.
  const bool preset_only = positional.empty() && !options->save_preset.empty();
  // Equal means both or neither. Saving a preset alone excuses neither, but not both.
  if (options->has_text == options->has_image && !(preset_only && !options->has_text)) {
    *error = kOneOverlay.Get();
    return false;
  }
  if (options->exact && options->tile) {
    *error = kAtOrTile.Get();
    return false;
  }
  // A quality below 0 means none was given, as the option itself takes 1 to 100. These checks wait
  // until all options are applied, so the order of format, quality and lossless does not matter.
  if (options->quality >= 0 && options->lossless) {
    *error = kQualityOrLossless.Get();
    return false;
  }
  if (options->quality >= 0 && !FormatTakesQuality(options->format)) {
    *error = shell::FormatText(kNoQualityFor.Get(), OutputFormatName(options->format));
    return false;
  }
  if (options->lossless && !FormatHasLosslessMode(options->format)) {
    *error = shell::FormatText(kNoLosslessFor.Get(), OutputFormatName(options->format));
    return false;
  }
  if (preset_only) return true;
  // The last path is the target and those before it are inputs. A list file can stand in for the
  // inputs, so then the target alone is enough.
  if (positional.size() < (options->files_from.empty() ? 2u : 1u)) {
    *error = kTwoFolders.Get();
    return false;
  }
  options->target_folder = positional.back();
  positional.pop_back();
  options->inputs = std::move(positional);
  return true;
}

// Reads "K/N", "auto/N" or "auto" into a zero-based index below the count: "2/8" gives 2 and 8,
// while "8/8" is refused. Variables are read only through `environment`, and *index and *count are
// written only on success.
bool ParseShard(const std::string& text, const char* (*environment)(const char*), int* index, int* count,
                std::string* why) {
  const auto slash = text.find('/');
  const std::string first = text.substr(0, slash);
  const auto variable = [environment](const char* name) {
    // An unset variable becomes an empty string, so unset and empty are treated alike below.
    const char* value = environment(name);
    return std::string(value != nullptr ? value : "");
  };
  // A count of 0 stands for not known yet; ParseInt accepts counts from 1 up, so it cannot clash
  // with a given one.
  int k = 0, n = 0;
  if (slash != std::string::npos) {
    if (!ParseInt(text.substr(slash + 1), 1, 1000000, &n)) {
      *why = kNeedShard.Get();
      return false;
    }
  }
  if (first == "auto") {
    const std::string job_index = variable("JOB_COMPLETION_INDEX");
    const std::string task = variable("SLURM_ARRAY_TASK_ID");
    int minimum = 0;
    if (!job_index.empty()) {
      // -1 marks an unreadable index and is caught by the range check at the end.
      if (!ParseInt(job_index, 0, 999999, &k)) k = -1;
    } else if (!task.empty()) {
      const std::string task_min = variable("SLURM_ARRAY_TASK_MIN");
      // Task numbers may start above 0, so the lowest is subtracted: task 5 with minimum 1 is
      // index 4. The minimum may not exceed the task. If either fails to parse, `minimum` is still
      // 0 and k stays -1.
      if (!ParseInt(task, 0, 999999999, &k) || (!task_min.empty() && !ParseInt(task_min, 0, k, &minimum))) k = -1;
      k -= minimum;
      // A count written after the slash wins over the one in the environment.
      if (n == 0 && !ParseInt(variable("SLURM_ARRAY_TASK_COUNT"), 1, 1000000, &n)) n = 0;
    } else {
      *why = kNoShardInEnvironment.Get();
      return false;
    }
    if (n == 0) {
      *why = kNeedShardCount.Get();
      return false;
    }
  } else if (slash == std::string::npos || !ParseInt(first, 0, 999999, &k)) {
    *why = kNeedShard.Get();
    return false;
  }
  if (k < 0 || k >= n) {
    *why = kNeedShard.Get();
    return false;
  }
  *index = k;
  *count = n;
  return true;
}

// Built from the tables the parser uses, options with a value first, so the list cannot drift from
// what is accepted.
std::vector<std::string> CliOptionNames() {
  std::vector<std::string> names(std::begin(kValued), std::end(kValued));
  names.insert(names.end(), std::begin(kFlags), std::end(kFlags));
  return names;
}

// Turns backslash-n into a line break and a doubled backslash into one. Any other backslash stays,
// including one at the very end, so "C:\temp" is unchanged.
std::string TextWithLineBreaks(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      result += text[i + 1] == 'n' ? '\n' : '\\';
      // Skips the second character of the pair. Without it, a doubled backslash followed by n
      // would go on to be read as a line break.
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string CliUsage(const std::string& program) {
  std::string usage = kCliUsage.Get();
  // The search goes on behind the inserted name, so a program name that itself contains "%s" is
  // not replaced again, which would never end.
  for (std::size_t at = usage.find("%s"); at != std::string::npos; at = usage.find("%s", at + program.size()))
    usage.replace(at, 2, program);
  return usage;
}
