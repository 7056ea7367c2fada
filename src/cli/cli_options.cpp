#include "cli/cli_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "cli/cli_texts.h"
#include "engine/memory_budget.h"

namespace {

bool ParseInt(const std::string& text, long min, long max, int* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value < min || value > max) return false;
  *out = static_cast<int>(value);
  return true;
}

bool ParseDouble(const std::string& text, double* out) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (errno != 0 || *end != '\0' || !std::isfinite(value)) return false;
  *out = value;
  return true;
}

bool ParseColor(std::string text, gdi::COLORREF* out) {
  if (!text.empty() && text[0] == '#') text.erase(0, 1);
  if (text.size() != 6) return false;
  for (char c : text) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  const unsigned long rgb = std::strtoul(text.c_str(), nullptr, 16);
  *out = gdi::RGB(static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                  static_cast<std::uint8_t>(rgb));
  return true;
}

bool ParsePoint(const std::string& text, int* x, int* y) {
  const auto comma = text.find(',');
  if (comma == std::string::npos) return false;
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
  const auto colon = text.find(':');
  *value = text.substr(0, colon);
  return colon == std::string::npos || ParseColor(text.substr(colon + 1), color);
}

// "X,Y[,BLUR]" of the shadow.
bool ParseShadow(const std::string& text, CliOptions* o) {
  std::vector<std::string> parts;
  for (std::size_t start = 0;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return false;
  o->shadow_blur = 0;
  return ParseInt(parts[0], -1000, 1000, &o->shadow_x) && ParseInt(parts[1], -1000, 1000, &o->shadow_y) &&
         (parts.size() == 2 || ParseInt(parts[2], 0, 200, &o->shadow_blur));
}

// Options that take a value, and those that do not.
constexpr std::string_view kValued[] = {"text", "image", "font", "size", "color", "anchor", "at",
                                        "angle", "transparency", "jobs", "memory", "margin", "outline",
                                        "shadow"};
constexpr std::string_view kFlags[] = {"bold", "italic", "underline", "strikeout", "tile",
                                       "create-target", "quiet", "open", "help", "version"};

bool IsIn(std::string_view name, const auto& list) {
  for (std::string_view entry : list) {
    if (entry == name) return true;
  }
  return false;
}

bool Apply(const std::string& name, const std::string& value, CliOptions* o, std::string* error) {
  auto bad = [&](const shell::UiText& what) {
    *error = shell::FormatText(kBadValue.Get(), name.c_str(), value.c_str(), what.Get());
    return false;
  };
  if (name == "text") {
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
    o->angle_given = true;
  } else if (name == "transparency") {
    if (!ParseInt(value, 0, 100, &o->transparency)) return bad(kNeedTransparency);
  } else if (name == "jobs") {
    if (!ParseInt(value, 1, 1024, &o->jobs)) return bad(kNeedJobs);
  } else if (name == "memory") {
    if (!ParseMemorySize(value, &o->memory_bytes)) return bad(kNeedMemory);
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
  return text.size() == 1 && ParseInt(text, 0, 8, cell);
}

bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error) {
  *options = CliOptions{};
  std::vector<std::string> positional;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
      if (!options_ended && arg.size() > 1 && arg[0] == '-' && arg != "-") {
        if (arg == "-h") {
          options->show_help = true;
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
    if (!Apply(name, value, options, error)) return false;
  }
  if (options->show_help || options->show_version) return true;
  if (options->has_text == options->has_image) {
    *error = kOneOverlay.Get();
    return false;
  }
  if (options->exact && options->tile) {
    *error = kAtOrTile.Get();
    return false;
  }
  if (positional.size() != 2) {
    *error = kTwoFolders.Get();
    return false;
  }
  options->source_folder = positional[0];
  options->target_folder = positional[1];
  return true;
}

std::vector<std::string> CliOptionNames() {
  std::vector<std::string> names(std::begin(kValued), std::end(kValued));
  names.insert(names.end(), std::begin(kFlags), std::end(kFlags));
  return names;
}

std::string TextWithLineBreaks(const std::string& text) {
  std::string result;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && (text[i + 1] == 'n' || text[i + 1] == '\\')) {
      result += text[i + 1] == 'n' ? '\n' : '\\';
      ++i;
    } else {
      result += text[i];
    }
  }
  return result;
}

std::string CliUsage(const std::string& program) {
  std::string usage = kCliUsage.Get();
  usage.replace(usage.find("%s"), 2, program);
  return usage;
}
