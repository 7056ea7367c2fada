// The options in effect as the entries of a preset file.
#include "cli/cli_options.h"

// Flags and fields with an ordinary default are written even at that default. Fields whose default
// only means "not given" (jobs 0, memory 0, quality -1, an empty name) are left out, since those
// values stand for no choice by the user.
std::vector<PresetEntry> PresetEntriesOf(const CliOptions& o) {
  PresetEntryList list;
  const auto text = [&list](const char* name, const std::string& value) { list.Text(name, value); };
  const auto number = [&list](const char* name, double value) { list.Number(name, value); };
  const auto flag = [&list](const char* name, bool value) { list.Flag(name, value); };
  static constexpr const char* kCells[] = {"top-left", "top",         "top-right", "left",        "center",
                                           "right",    "bottom-left", "bottom",    "bottom-right"};

  if (o.has_text) text("text", o.text);
  if (o.has_image) text("image", o.image_path);
  text("font", o.font_face);
  // One option name carries two units: a percentage above 0 wins and gets a "%" sign, otherwise
  // the point size goes in as a number. With size_percent 0.0 and font_points 36.0 the entry is
  // the number 36.
  if (o.size_percent > 0)
    text("size", PresetNumber(o.size_percent) + "%");
  else
    number("size", o.font_points);
  flag("bold", o.bold);
  flag("italic", o.italic);
  flag("underline", o.underline);
  flag("strikeout", o.strikeout);
  text("color", PresetColour(o.color));
  // An index outside 0 to 8 would read past the end of kCells, so it falls back to 4, "center".
  text("anchor", kCells[o.anchor_cell >= 0 && o.anchor_cell <= 8 ? o.anchor_cell : 4]);
  if (o.exact) text("at", std::to_string(o.exact_x) + "," + std::to_string(o.exact_y));
  flag("tile", o.tile);
  number("angle", o.angle);
  number("transparency", o.transparency);
  if (o.margin_percent > 0)
    text("margin", PresetNumber(o.margin_percent) + "%");
  else
    number("margin", o.margin_pixels);
  // Written even at width 0, which keeps a chosen colour; the shadow below is written only when it
  // is switched on.
  text("outline", std::to_string(o.outline_width) + ":" + PresetColour(o.outline_color));
  if (o.shadow)
    text("shadow", std::to_string(o.shadow_x) + "," + std::to_string(o.shadow_y) + "," + std::to_string(o.shadow_blur) +
                       ":" + PresetColour(o.shadow_color));
  flag("create-target", o.create_target);
  if (o.jobs > 0) number("jobs", o.jobs);
  if (o.memory_bytes > 0) text("memory", std::to_string(o.memory_bytes));
  flag("open", o.open_when_done);
  flag("quiet", o.quiet);
  flag("recursive", o.recursive);
  text("format", OutputFormatName(o.format));
  if (o.quality >= 0) number("quality", o.quality);
  flag("lossless", o.lossless);
  if (!o.name_pattern.empty()) text("name", o.name_pattern);
  text("existing", ExistingOutputsName(o.existing));
  text("metadata", MetadataChoiceName(o.metadata));
  if (o.jpeg_path != JpegPath::kAuto) text("jpeg-path", JpegPathName(o.jpeg_path));
  return list.Entries;
}
