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
};

// Parses argv (GNU style: --name VALUE, --name=VALUE, "--" ends the options). On failure returns
// false with a one-line reason in *error; --help and --version succeed without the folders.
bool ParseCliOptions(const std::vector<std::string>& args, CliOptions* options, std::string* error);

// Parses an anchor given as 0-8 or as a name (top-left, top, top-right, left, center/centre,
// right, bottom-left, bottom, bottom-right). False when it is neither.
bool ParseAnchor(const std::string& text, int* cell);

// The usage text printed by --help.
std::string CliUsage(const std::string& program);
