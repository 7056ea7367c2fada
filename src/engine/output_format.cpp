/*
 * Translates the output settings between enum values and their text names through constant tables.
 * Formats go through a table of entries searched by value or by name, which also holds the
 * extension and the encoder abilities. The other settings use plain name arrays in which the
 * position is the enum value, so one template parses them all.
 */
#include "engine/output_format.h"


namespace {

struct FormatEntry {
  OutputFormat format;
  const char* name;
  const char* extension;
  bool quality;
  bool lossless;
};

// Entries are found by their format field, so their order is free except for the first, which
// EntryOf falls back on. The empty extension of kSame makes PlanOutputs take the source's own.
constexpr FormatEntry kFormats[] = {
    {OutputFormat::kSame, "same", "", true, true},     {OutputFormat::kJpeg, "jpeg", "jpg", true, false},
    {OutputFormat::kPng, "png", "png", false, false},  {OutputFormat::kWebp, "webp", "webp", true, true},
    {OutputFormat::kTiff, "tiff", "tif", false, false}, {OutputFormat::kBmp, "bmp", "bmp", false, false},
    {OutputFormat::kGif, "gif", "gif", false, false},  {OutputFormat::kHeic, "heic", "heic", true, true},
    {OutputFormat::kAvif, "avif", "avif", true, true}, {OutputFormat::kJxl, "jxl", "jxl", true, true},
};

const FormatEntry& EntryOf(OutputFormat format) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.format == format) return entry;
  }
  return kFormats[0];
}

// The order is binding: "skip" at index 1 is ExistingOutputs::kSkip. Reordering an enum or its
// array alone would silently change what a name means.
constexpr const char* kExistingNames[] = {"overwrite", "skip", "fail"};
constexpr const char* kMetadataNames[] = {"all", "no-location", "none"};
constexpr const char* kJpegPathNames[] = {"auto", "pixels"};

// Matches the exact text, case included, and leaves *out untouched on failure. N comes from the
// array, so a name added there is parsed without a change here.
template <typename Enum, std::size_t N>
bool ParseName(const std::string& name, const char* const (&names)[N], Enum* out) {
  for (std::size_t i = 0; i < N; ++i) {
    if (name == names[i]) {
      *out = static_cast<Enum>(i);
      return true;
    }
  }
  return false;
}

}  // namespace

const char* OutputFormatName(OutputFormat format) { return EntryOf(format).name; }
const char* OutputFormatExtension(OutputFormat format) { return EntryOf(format).extension; }
bool FormatTakesQuality(OutputFormat format) { return EntryOf(format).quality; }
bool FormatHasLosslessMode(OutputFormat format) { return EntryOf(format).lossless; }

bool ParseOutputFormat(const std::string& name, OutputFormat* format) {
  for (const FormatEntry& entry : kFormats) {
    if (name == entry.name) {
      *format = entry.format;
      return true;
    }
  }
  return false;
}

const char* ExistingOutputsName(ExistingOutputs existing) { return kExistingNames[static_cast<int>(existing)]; }
bool ParseExistingOutputs(const std::string& name, ExistingOutputs* existing) {
  return ParseName(name, kExistingNames, existing);
}

const char* MetadataChoiceName(MetadataChoice choice) { return kMetadataNames[static_cast<int>(choice)]; }
bool ParseMetadataChoice(const std::string& name, MetadataChoice* choice) {
  return ParseName(name, kMetadataNames, choice);
}

const char* JpegPathName(JpegPath path) { return kJpegPathNames[static_cast<int>(path)]; }
bool ParseJpegPath(const std::string& name, JpegPath* path) { return ParseName(name, kJpegPathNames, path); }
