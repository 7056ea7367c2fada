// Command-line options of pictora-cli: parsing argv into the settings of one batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/output_format.h"
#include "engine/preset_file.h"
#include "platform/gdi/types.h"

// What the command line asks for. Defaults are those of the window.
struct CliOptions {
  std::vector<std::string> inputs;  // the files and folders named before the target
  std::string target_folder;
  bool has_text = false;
  std::string text;
  bool has_image = false;
  std::string image_path;
  std::string font_face = "隶书";
  double font_points = 36.0;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strikeout = false;
  gdi::COLORREF color = 0xFFFFFF;  // 0x00BBGGRR
  int anchor_cell = 4;
  bool exact = false;
  int exact_x = 0;
  int exact_y = 0;
  bool tile = false;
  bool angle_given = false;
  double angle = 0.0;
  int transparency = 60;
  bool create_target = false;
  int jobs = 0;                    // 0: the number of online cores
  std::uint64_t memory_bytes = 0;  // --memory; 0: the engine's default budget
  bool quiet = false;
  bool open_when_done = false;
  bool show_help = false;
  bool show_version = false;

  // The stamp fitted to each picture (--size N%, --margin, --outline, --shadow); the defaults
  // leave the program's own stamp.
  double size_percent = 0.0;       // --size N%: overlay width as N% of each picture's width
  int margin_pixels = 20;          // --margin PIXELS
  double margin_percent = 0.0;     // --margin N%: of each picture's shorter side
  int outline_width = 0;           // --outline WIDTH[:RRGGBB]
  gdi::COLORREF outline_color = 0;
  bool shadow = false;             // --shadow X,Y[,BLUR][:RRGGBB]
  int shadow_x = 0, shadow_y = 0, shadow_blur = 0;
  gdi::COLORREF shadow_color = 0;

  // Batch control; the defaults are the program's own behaviour (but for the metadata).
  std::string files_from;          // --files-from FILE ("-": standard input)
  bool null_separated = false;     // -0, --null: the list's paths end in NUL, not a line break
  bool recursive = false;
  OutputFormat format = OutputFormat::kSame;
  int quality = -1;                // --quality 1..100; -1: each encoder's own
  bool lossless = false;
  std::string name_pattern;        // --name PATTERN; empty: the default names
  ExistingOutputs existing = ExistingOutputs::kOverwrite;
  MetadataChoice metadata = MetadataChoice::kNoLocation;
  JpegPath jpeg_path = JpegPath::kAuto;  // --jpeg-path auto|pixels
  std::string preset;              // --preset FILE, read before the command line's options
  std::string save_preset;         // --save-preset FILE
  std::string report;              // --report FILE
  int shard_index = 0, shard_count = 1;
};

// Reads a shard "K/N" (0 <= K < N), "auto/N" or "auto": K from JOB_COMPLETION_INDEX (a
// Kubernetes Indexed Job) or SLURM_ARRAY_TASK_ID less SLURM_ARRAY_TASK_MIN (a Slurm job
// array), N from SLURM_ARRAY_TASK_COUNT when not given. `environment` looks a variable up (null
// or "" when unset). False with what is wrong in *why.
bool ParseShard(const std::string& text, const char* (*environment)(const char*), int* index, int* count,
                std::string* why);

// The overlay text with the command line's escapes read: "\n" starts a new line and "\\" is
// one backslash; any other backslash stays as it is.
std::string TextWithLineBreaks(const std::string& text);

// Parses argv (GNU style: --name VALUE, --name=VALUE, "--" ends the options). On failure returns
// false with a one-line reason in *error; --help and --version succeed without the folders.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// Parses an anchor given as 0-8 or as a name (top-left, top, top-right, left, center/centre,
// right, bottom-left, bottom, bottom-right). False when it is neither.
bool ParseAnchor(const std::string& text, int* cell);

// The name of every long option, without "--" (the help, the manual page and the shells'
// completions name each one).
std::vector<std::string> CliOptionNames();

// The options in effect as preset entries, one per option a preset can hold (all but those that
// name this run's own lists, report and share: files-from, null, report, shard; and preset,
// save-preset, help, version). Read back with --preset they give the same options.
std::vector<PresetEntry> PresetEntriesOf(const CliOptions& options);

// The usage text printed by --help, in the interface language.
std::string CliUsage(const std::string& program);
