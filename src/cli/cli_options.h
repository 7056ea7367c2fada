// Command-line options of pictora-cli: parsing argv into the settings of one batch.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gdi/types.h"

// What the command line asks for. Defaults are those of the window.
struct CliOptions {
  std::string source_folder;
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
};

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

// The usage text printed by --help, in the interface language.
std::string CliUsage(const std::string& program);
