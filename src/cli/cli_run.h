// RunCli: the whole command-line stamper behind main(): parses the options, fills the settings
// the window would hold, and runs the same engine (input check, scan, renderer) with as many
// parallel jobs as asked.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "engine/stamp_settings.h"

// Exit statuses.
inline constexpr int kExitAllStamped = 0;
inline constexpr int kExitSomeFailed = 1;
inline constexpr int kExitUsage = 2;

// Runs pictora-cli with `args` (argv without the program name); returns the exit status.
int RunCli(const std::string& program, const std::vector<std::string>& args, std::FILE* out,
           std::FILE* err);

// Fills `settings` from parsed options as the window's controls would.
void ApplyCliOptions(const CliOptions& options, StampSettings* settings);

// Whether the window would have the angle edit enabled for these settings: always in exact and
// tiled placement, in anchor placement only at the centre cell.
bool AngleAppliesTo(const StampSettings& settings);
