#include "platform/gdi/font_matcher.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <set>
#include <utility>

namespace gdi {
namespace {

// Windows face names the program and its users choose, each with the installed families that
// take its place, best first. Strong bindings, so that they outrank the generic families the
// system configuration adds to every pattern.
constexpr char kAliasRules[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <alias binding="strong">
    <family>隶书</family><family>LiSu</family><family>STLiti</family>
    <prefer><family>AR PL UKai CN</family><family>LXGW WenKai</family>
      <family>Noto Serif CJK SC</family><family>Noto Sans CJK SC</family></prefer>
  </alias>
  <alias binding="strong">
    <family>宋体</family><family>SimSun</family><family>NSimSun</family><family>新宋体</family>
    <prefer><family>Noto Serif CJK SC</family><family>AR PL UMing CN</family>
      <family>AR PL UMing</family></prefer>
  </alias>
  <alias binding="strong">
    <family>黑体</family><family>SimHei</family>
    <prefer><family>Noto Sans CJK SC</family></prefer>
  </alias>
  <alias binding="strong">
    <family>楷体</family><family>KaiTi</family><family>楷体_GB2312</family>
    <prefer><family>AR PL UKai CN</family></prefer>
  </alias>
  <alias binding="strong">
    <family>仿宋</family><family>FangSong</family>
    <prefer><family>AR PL UKai CN</family><family>Noto Serif CJK SC</family></prefer>
  </alias>
  <alias binding="strong">
    <family>微软雅黑</family><family>Microsoft YaHei</family>
    <prefer><family>Noto Sans CJK SC</family></prefer>
  </alias>
  <alias binding="strong">
    <family>MS Shell Dlg</family><family>MS Shell Dlg 2</family><family>Tahoma</family>
    <family>MS Sans Serif</family>
    <prefer><family>DejaVu Sans</family><family>Noto Sans CJK SC</family></prefer>
  </alias>
  <alias binding="strong">
    <family>Arial</family>
    <prefer><family>Liberation Sans</family><family>DejaVu Sans</family></prefer>
  </alias>
  <alias binding="strong">
    <family>Times New Roman</family>
    <prefer><family>Liberation Serif</family><family>DejaVu Serif</family></prefer>
  </alias>
</fontconfig>
)";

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
    FcConfigParseAndLoadFromMemory(built, reinterpret_cast<const FcChar8*>(kAliasRules), FcTrue);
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
    entry.synthetic_bold = bold_ && face_weight < FC_WEIGHT_DEMIBOLD;
    entry.synthetic_italic = italic_ && face_slant == FC_SLANT_ROMAN;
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

const char* AliasRules() { return kAliasRules; }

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
