#include "platform/gdi/font_matcher.h"

#include "platform/gdi/face_names.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace gdi {
namespace {

// Windows face names the program and its users choose, each with the installed families that
// take its place, best first.
struct Alias {
  std::vector<const char*> names;
  std::vector<const char*> prefer;
};

const std::vector<Alias>& Aliases() {
  static const std::vector<Alias> aliases = {
      {{"隶书", "LiSu", "STLiti"}, {"AR PL UKai CN", "LXGW WenKai", "Noto Serif CJK SC", "Noto Sans CJK SC"}},
      {{"宋体", "SimSun", "NSimSun", "新宋体"}, {"Noto Serif CJK SC", "AR PL UMing CN", "AR PL UMing"}},
      {{"黑体", "SimHei"}, {"Noto Sans CJK SC"}},
      {{"楷体", "KaiTi", "楷体_GB2312"}, {"AR PL UKai CN"}},
      {{"仿宋", "FangSong"}, {"AR PL UKai CN", "Noto Serif CJK SC"}},
      {{"微软雅黑", "Microsoft YaHei"}, {"Noto Sans CJK SC"}},
      {{"MS Shell Dlg", "MS Shell Dlg 2", "Tahoma", "MS Sans Serif"}, {"DejaVu Sans", "Noto Sans CJK SC"}},
      {{"Arial"}, {"Liberation Sans", "DejaVu Sans"}},
      {{"Times New Roman"}, {"Liberation Serif", "DejaVu Serif"}},
  };
  return aliases;
}

}  // namespace

std::vector<std::string> MappedChineseFaceNames() {
  std::vector<std::string> names;
  for (const Alias& alias : Aliases()) {
    for (const char* name : alias.names) {
      // A name with a byte past ASCII is a Chinese one; the Latin names stay with the installed
      // faces they stand for.
      const std::string text = name;
      const bool chinese = std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
      if (chinese && std::find(names.begin(), names.end(), text) == names.end()) names.push_back(text);
    }
  }
  return names;
}

namespace {

// The aliases as fontconfig rules: one alias element per face name (fontconfig takes a single
// family there). Strong bindings, so that they outrank the generic families the system
// configuration adds to every pattern.
std::string BuildAliasRules() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
  for (const Alias& alias : Aliases()) {
    for (const char* name : alias.names) {
      xml += "  <alias binding=\"strong\"><family>";
      xml += name;
      xml += "</family><prefer>";
      for (const char* family : alias.prefer) {
        xml += "<family>";
        xml += family;
        xml += "</family>";
      }
      xml += "</prefer></alias>\n";
    }
  }
  xml += "</fontconfig>\n";
  return xml;
}

constexpr std::size_t kMaxFaces = 24;

struct PatternDeleter {
  void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetDeleter {
  void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

// The configuration lives as long as the process: patterns and character sets handed out keep
// references into its font caches, and faces may be in use until the very end.
FcConfig* Config() {
  static FcConfig* const config = [] {
    FcConfig* built = FcInitLoadConfig();  // the system's files; fonts not scanned yet
    if (!built) built = FcConfigCreate();
    FcConfigParseAndLoadFromMemory(built, reinterpret_cast<const FcChar8*>(AliasRules().c_str()), FcTrue);
    FcConfigBuildFonts(built);
    return built;
  }();
  return config;
}

// Matching calls into one configuration are serialised: substitution edits patterns through
// shared rule state, and the cost is paid once per font description.
std::mutex& MatchMutex() {
  static std::mutex mutex;
  return mutex;
}

// The English family name when the face lists several (localised ones come with their
// language in FC_FAMILYLANG), else the first.
std::string FamilyOf(FcPattern* pattern) {
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    FcChar8* lang = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILYLANG, i, &lang) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(lang)) == "en") {
      return reinterpret_cast<char*>(name);
    }
  }
  if (FcPatternGetString(pattern, FC_FAMILY, 0, &name) == FcResultMatch) {
    return reinterpret_cast<char*>(name);
  }
  return {};
}

PatternPtr RequestPattern(const std::string& family, int weight, bool italic) {
  PatternPtr pattern(FcPatternCreate());
  if (!pattern) return nullptr;
  FcPatternAddString(pattern.get(), FC_FAMILY,
                     reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
  FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? 400 : std::min(weight, 1000)));
  FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // The program's texts are Chinese; the language steers fallback towards simplified Chinese.
  FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn"));
  FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
  FcConfigSubstitute(Config(), pattern.get(), FcMatchPattern);
  FcDefaultSubstitute(pattern.get());
  return pattern;
}

class FaceCollector {
 public:
  FaceCollector(int weight, bool italic) : bold_(weight >= 600), italic_(italic) {}

  void Add(FcPattern* pattern) {
    if (faces_.size() >= kMaxFaces) return;
    FcChar8* file = nullptr;
    if (FcPatternGetString(pattern, FC_FILE, 0, &file) != FcResultMatch) return;
    FcBool outline = FcTrue;
    if (FcPatternGetBool(pattern, FC_OUTLINE, 0, &outline) == FcResultMatch && !outline) return;
    int index = 0;
    FcPatternGetInteger(pattern, FC_INDEX, 0, &index);
    const std::string path = reinterpret_cast<char*>(file);
    if (!seen_.insert({path, index}).second) return;

    FaceEntry entry;
    entry.file = path;
    entry.index = index;
    entry.family = FamilyOf(pattern);
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(pattern, FC_CHARSET, 0, &charset) == FcResultMatch) {
      entry.charset.reset(FcCharSetCopy(charset));
    }
    int face_weight = FC_WEIGHT_REGULAR, face_slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_WEIGHT, 0, &face_weight);
    FcPatternGetInteger(pattern, FC_SLANT, 0, &face_slant);
    // A prepared match carries the system's synthetic rules: they mark emboldening and a shear
    // matrix and report the weight and slant asked for, not the face's own.
    FcBool embolden = FcFalse;
    FcPatternGetBool(pattern, FC_EMBOLDEN, 0, &embolden);
    FcMatrix* matrix = nullptr;
    const bool sheared = FcPatternGetMatrix(pattern, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix->xy != 0;
    entry.synthetic_bold = bold_ && (embolden || face_weight < FC_WEIGHT_DEMIBOLD);
    entry.synthetic_italic = italic_ && (sheared || face_slant == FC_SLANT_ROMAN);
    faces_.push_back(std::move(entry));
  }

  void AddAll(FcFontSet* set) {
    if (!set) return;
    for (int i = 0; i < set->nfont; ++i) Add(set->fonts[i]);
  }

  std::vector<FaceEntry> Take() { return std::move(faces_); }

 private:
  bool bold_, italic_;
  std::set<std::pair<std::string, int>> seen_;
  std::vector<FaceEntry> faces_;
};

}  // namespace

const std::string& AliasRules() {
  static const std::string rules = BuildAliasRules();
  return rules;
}

std::vector<FaceEntry> MatchFaces(const std::string& family, int weight, bool italic) {
  std::lock_guard<std::mutex> lock(MatchMutex());
  FaceCollector collector(weight, italic);
  PatternPtr request = RequestPattern(family, weight, italic);
  if (!request) return {};
  FcResult result = FcResultNoMatch;
  PatternPtr match(FcFontMatch(Config(), request.get(), &result));
  if (match) collector.Add(match.get());
  FontSetPtr sorted(FcFontSort(Config(), request.get(), FcTrue, nullptr, &result));
  collector.AddAll(sorted.get());
  PatternPtr chinese = RequestPattern("sans-serif", weight, italic);
  if (chinese) {
    FontSetPtr fallback(FcFontSort(Config(), chinese.get(), FcTrue, nullptr, &result));
    collector.AddAll(fallback.get());
  }
  return collector.Take();
}

}  // namespace gdi
