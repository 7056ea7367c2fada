#include "cli/cli_options.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string_view>

#include "engine/memory_budget.h"
#include "platform/shell/ui_text.h"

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

// Options that take a value, and those that do not.
constexpr std::string_view kValued[] = {"text", "image", "font", "size", "color", "anchor", "at",
                                        "angle", "transparency", "jobs", "memory"};

constexpr shell::UiText kMemoryValueText{"如 2G 或 512M 的大小", "a size such as 2G or 512M"};
constexpr shell::UiText kMemoryHelpText{
    "  --memory SIZE          一次运行同时用于图片的内存上限（如 2G、512M；\n"
    "                         默认：可用内存的一半，至少 1 GiB）\n",
    "  --memory SIZE          memory a run may hold for its pictures at once, such as\n"
    "                         2G or 512M (default: half the available memory, at least\n"
    "                         1 GiB)\n"};
constexpr std::string_view kFlags[] = {"bold", "italic", "underline", "strikeout", "tile",
                                       "create-target", "quiet", "open", "help", "version"};

bool IsIn(std::string_view name, const auto& list) {
  for (std::string_view entry : list) {
    if (entry == name) return true;
  }
  return false;
}

bool Apply(const std::string& name, const std::string& value, CliOptions* o, std::string* error) {
  auto bad = [&](const char* what) {
    *error = "invalid value for --" + name + ": '" + value + "' (" + what + ")";
    return false;
  };
  if (name == "text") {
    o->has_text = true;
    o->text = value;
  } else if (name == "image") {
    o->has_image = true;
    o->image_path = value;
  } else if (name == "font") {
    if (value.empty()) return bad("a face name is needed");
    o->font_face = value;
  } else if (name == "size") {
    if (!ParseDouble(value, &o->font_points) || o->font_points < 1 || o->font_points > 1000)
      return bad("points from 1 to 1000");
  } else if (name == "color") {
    if (!ParseColor(value, &o->color)) return bad("six hexadecimal digits RRGGBB");
  } else if (name == "anchor") {
    if (!ParseAnchor(value, &o->anchor_cell)) return bad("0-8 or a cell name");
  } else if (name == "at") {
    if (!ParsePoint(value, &o->exact_x, &o->exact_y)) return bad("X,Y in pixels");
    o->exact = true;
  } else if (name == "angle") {
    if (!ParseDouble(value, &o->angle)) return bad("degrees");
    o->angle_given = true;
  } else if (name == "transparency") {
    if (!ParseInt(value, 0, 100, &o->transparency)) return bad("0 to 100");
  } else if (name == "jobs") {
    if (!ParseInt(value, 1, 1024, &o->jobs)) return bad("1 to 1024");
  } else if (name == "memory") {
    if (!ParseMemorySize(value, &o->memory_bytes)) return bad(kMemoryValueText.Get());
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
        *error = "unknown option '" + arg + "'";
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
          *error = "option --" + name + " needs a value";
          return false;
        }
        value = args[++i];
      }
    } else if (IsIn(name, kFlags)) {
      if (has_value) {
        *error = "option --" + name + " takes no value";
        return false;
      }
    } else {
      *error = "unknown option '--" + name + "'";
      return false;
    }
    if (!Apply(name, value, options, error)) return false;
  }
  if (options->show_help || options->show_version) return true;
  if (options->has_text == options->has_image) {
    *error = "give exactly one of --text TEXT and --image PATH";
    return false;
  }
  if (options->exact && options->tile) {
    *error = "--at and --tile exclude each other";
    return false;
  }
  if (positional.size() != 2) {
    *error = "expected SOURCE_DIR and TARGET_DIR";
    return false;
  }
  options->source_folder = positional[0];
  options->target_folder = positional[1];
  return true;
}

std::string CliUsage(const std::string& program) {
  return "Usage: " + program + R"( [options] SOURCE_DIR TARGET_DIR
Stamps a translucent text or picture onto every image of SOURCE_DIR and writes the stamped
copies into TARGET_DIR as Text_<name> or Image_<name>.

Overlay (exactly one):
  --text TEXT            a line of text
  --image PATH           a picture
Text font:
  --font FACE            face name (default 隶书)
  --size POINTS          size in points at 96 dpi (default 36)
  --bold, --italic, --underline, --strikeout
  --color RRGGBB         text colour (default FFFFFF)
Placement:
  --anchor CELL          0-8 or top-left, top, top-right, left, center, right,
                         bottom-left, bottom, bottom-right (default center)
  --at X,Y               exact position of the overlay's top-left corner
  --tile                 repeat the overlay over the whole image
  --angle DEGREES        counterclockwise turn (default 0); not applied at a
                         corner or edge anchor
  --transparency 0..100  0 opaque, 100 invisible (default 60)
Run:
  --create-target        create TARGET_DIR (and its parents) when missing
  --jobs N               files stamped in parallel (default: online cores)
)" + std::string(kMemoryHelpText.Get()) + R"(  --open                 open TARGET_DIR in the file manager when done
  --quiet                print nothing but errors
  --help, --version

Exit status: 0 every file stamped, 1 some files failed, 2 bad usage or rejected inputs.
)";
}
