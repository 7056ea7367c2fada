// The formats a copy can be written in, what becomes of an output that exists already, and how
// a JPEG copy of a JPEG picture is made: the batch settings' values with the names the command
// line and presets give them.
#pragma once

#include <string>

#include "image/save_options.h"

enum class OutputFormat { kSame, kJpeg, kPng, kWebp, kTiff, kBmp, kGif, kHeic, kAvif, kJxl };

enum class ExistingOutputs {
  kOverwrite,  // replaced by the new copy
  kSkip,       // left as it is; the file is not stamped and counts as skipped
  kFail,       // left as it is; the file counts as failed
};

// "same", "jpeg", "png", "webp", "tiff", "bmp", "gif", "heic", "avif", "jxl".
const char* OutputFormatName(OutputFormat format);
// The format of that name; false for any other text.
bool ParseOutputFormat(const std::string& name, OutputFormat* format);
// The extension a name in the format takes, without its dot ("jpg", "tif"); "" for kSame.
const char* OutputFormatExtension(OutputFormat format);
// Whether a quality steers the format's encoder (its lossy coding), and whether it can code
// every pixel exactly on request. kSame: true for both, since some formats can.
bool FormatTakesQuality(OutputFormat format);
bool FormatHasLosslessMode(OutputFormat format);

// "overwrite", "skip", "fail".
const char* ExistingOutputsName(ExistingOutputs existing);
bool ParseExistingOutputs(const std::string& name, ExistingOutputs* existing);

// "all", "no-location", "none" for the metadata choices.
const char* MetadataChoiceName(MetadataChoice choice);
bool ParseMetadataChoice(const std::string& name, MetadataChoice* choice);

// How the copy of a JPEG picture written as JPEG is made.
enum class JpegPath {
  kAuto,    // in place where the stamp allows it (see jpeg_in_place_step.h), else as kPixels
  kPixels,  // decoded whole, stamped, and encoded whole again
};

// "auto", "pixels".
const char* JpegPathName(JpegPath path);
bool ParseJpegPath(const std::string& name, JpegPath* path);
