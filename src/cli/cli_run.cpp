/*
 * Turns the command line into one stamping run and its exit status. RunCli parses the arguments
 * into CliOptions, deals with help, version and preset saving, which can end the run early, then
 * reads the list of inputs and opens the report. ApplyCliOptions carries the options over into
 * StampSettings, from which RunStamping works, with a TerminalWindow for its messages and a
 * RunState for its counts. The list has to be read before the settings are filled, because the
 * inputs are copied at that point.
 */
#include "cli/cli_run.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "cli/cli_texts.h"
#include "cli/report_file.h"
#include "cli/terminal_window.h"
#include "engine/run_state.h"
#include "engine/run_stamping.h"
#include "platform/gdi/font.h"

namespace {

// sysconf returns -1 when the number cannot be told; 1 is used then, so the job count stays
// positive.
int OnlineCores() {
  const long cores = sysconf(_SC_NPROCESSORS_ONLN);
  return cores > 0 ? static_cast<int>(cores) : 1;
}

// A folder given relative to the working folder, made absolute: the window's folder creation
// takes only fully qualified paths, and a user of the command line types relative ones.
std::string Absolute(const std::string& path) {
  // An empty path stays empty, so a folder that was not given does not turn into the working
  // folder.
  if (path.empty() || path[0] == '/') return path;
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) return path;
  // Cuts the buffer at the terminating NUL; otherwise the name would be appended after 4096
  // characters and lost to any reader of the C string.
  cwd.resize(std::strlen(cwd.c_str()));
  // In the root folder "out" becomes "/out", not "//out"; in /home/u it becomes "/home/u/out".
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

// The paths of a --files-from list: one a line, or each ended by NUL with -0; empty ones skipped.
// False with errno set when the list cannot be read.
bool ReadFileList(const std::string& path, bool null_separated, std::vector<std::string>* paths) {
  std::FILE* file = path == "-" ? stdin : std::fopen(path.c_str(), "rbe");
  if (file == nullptr) return false;
  std::string bytes;
  char buffer[65536];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
  const bool failed = std::ferror(file) != 0;
  // Saved before fclose, which may change errno. RunCli builds its message from errno, so a
  // failure that left it at 0 is reported as EIO.
  const int error = errno;
  if (file != stdin) std::fclose(file);
  if (failed) {
    errno = error != 0 ? error : EIO;
    return false;
  }
  const char separator = null_separated ? '\0' : '\n';
  // Steps from separator to separator; the last path needs none after it. For "a\n\nb", start 0
  // yields "a", start 2 finds an empty piece and skips it, start 3 runs to the end and yields "b",
  // and start 5 ends the loop.
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find(separator, start);
    if (end == std::string::npos) end = bytes.size();
    if (end > start) paths->push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return true;
}

}  // namespace

bool AngleAppliesTo(const StampSettings& settings) {
  return settings.PlacementMode != 0 || settings.AnchorCell == 4;
}

void ApplyCliOptions(const CliOptions& options, StampSettings* settings) {
  settings->Inputs.clear();
  for (const std::string& input : options.inputs) settings->Inputs.push_back(Absolute(input));
  // The first input also serves as the source folder; front() must not be called on an empty list,
  // hence the test.
  settings->SourceFolder = settings->Inputs.empty() ? std::string() : settings->Inputs.front();
  settings->TargetFolder = Absolute(options.target_folder);
  settings->Recursive = options.recursive;
  settings->Format = options.format;
  settings->Quality = options.quality;
  settings->Lossless = options.lossless;
  settings->NamePattern = options.name_pattern;
  settings->Existing = options.existing;
  settings->Metadata = options.metadata;
  settings->JpegCopies = options.jpeg_path;
  settings->ShardIndex = options.shard_index;
  settings->ShardCount = options.shard_count;
  settings->Transparency = options.transparency;
  settings->OverlayKind = options.has_image ? 1 : 0;
  settings->OverlayText = TextWithLineBreaks(options.text);
  settings->OverlayImagePath = options.image_path;
  settings->Angle = options.angle;
  settings->AnchorCell = options.anchor_cell;
  // Modes: 0 anchor cell, 1 exact point, 2 tiled. AngleAppliesTo relies on 0 meaning the anchor
  // cell.
  settings->PlacementMode = options.tile ? 2 : options.exact ? 1 : 0;
  settings->ExactX = options.exact_x;
  settings->ExactY = options.exact_y;
  settings->OpenTargetWhenDone = options.open_when_done ? 1 : 0;
  settings->RescanEveryRun = 1;
  settings->TextColor = options.color;
  settings->SizePercent = options.size_percent;
  settings->MarginPixels = options.margin_pixels;
  settings->MarginPercent = options.margin_percent;
  settings->OutlineWidth = options.outline_width;
  settings->OutlineColor = options.outline_color;
  settings->Shadow = options.shadow;
  settings->ShadowX = options.shadow_x;
  settings->ShadowY = options.shadow_y;
  settings->ShadowBlur = options.shadow_blur;
  settings->ShadowColor = options.shadow_color;
  settings->MemoryBudgetBytes = options.memory_bytes;

  // The font as the window's font dialog would hand it over: the point size for the screen at
  // 96 dpi, then the style fields.
  gdi::HFONT base = gdi::CreatePointFont(static_cast<int>(std::lround(options.font_points * 10)),
                                         options.font_face.c_str());
  // The base font, made from tenths of a point (36.0 gives 360), is read back as a description, so
  // that only the style fields change and the face and height are kept.
  gdi::LOGFONT description{};
  gdi::GetObject(base, sizeof(description), &description);
  description.lfWeight = options.bold ? gdi::FW_BOLD : gdi::FW_NORMAL;
  description.lfItalic = options.italic ? 1 : 0;
  description.lfUnderline = options.underline ? 1 : 0;
  description.lfStrikeOut = options.strikeout ? 1 : 0;
  settings->TextFont = gdi::CreateFontIndirect(description);
}

int RunCli(const std::string& program, const std::vector<std::string>& args, std::FILE* out,
           std::FILE* err) {
  CliOptions options;
  std::string error;
  if (!ParseCliOptions(args, &options, &error)) {
    std::fprintf(err, kTryHelp.Get(), program.c_str(), error.c_str(), program.c_str());
    return kExitUsage;
  }
  if (options.show_help) {
    std::fputs(CliUsage(program).c_str(), out);
    return kExitAllStamped;
  }
  if (options.show_version) {
    std::fputs("pictora-cli 1.0\n", out);
    return kExitAllStamped;
  }
  const auto usage_error = [&](const std::string& message) {
    std::fprintf(err, kTryHelp.Get(), program.c_str(), message.c_str(), program.c_str());
    return kExitUsage;
  };
  // Saved before --files-from is read, so the preset depends on the options alone. Without a
  // target folder the run ends here successfully.
  if (!options.save_preset.empty()) {
    if (!WritePresetFile(options.save_preset, PresetEntriesOf(options), &error)) return usage_error(error);
    if (options.target_folder.empty()) return kExitAllStamped;  // only the preset was asked for
  }
  if (!options.files_from.empty()) {
    // Paths from the list are appended after the inputs named on the command line.
    if (!ReadFileList(options.files_from, options.null_separated, &options.inputs))
      return usage_error(shell::FormatText(kCannotReadList.Get(), options.files_from.c_str(), std::strerror(errno)));
    if (options.inputs.empty()) return usage_error(kTwoFolders.Get());
  }
  // Opened before anything is stamped: a report that cannot be written stops the run unbegun.
  ReportFile report;
  if (!options.report.empty() && !report.Open(options.report))
    return usage_error(shell::FormatText(kCannotOpenReport.Get(), options.report.c_str(), std::strerror(errno)));

  StampSettings settings;
  ApplyCliOptions(options, &settings);
  if (options.angle_given && options.angle != 0.0 && !AngleAppliesTo(settings)) {
    std::fprintf(err, kAngleNotApplied.Get(), program.c_str());
  }

  TerminalWindow::Settings window_settings;
  window_settings.quiet = options.quiet;
  // The progress line redraws itself with "\r", so it is shown only on a terminal and not in a
  // redirected log.
  window_settings.show_progress = !options.quiet && isatty(fileno(err));
  window_settings.create_target = options.create_target;
  window_settings.open_when_done = options.open_when_done;
  window_settings.angle_edit_enabled = AngleAppliesTo(settings);
  const int jobs = options.jobs > 0 ? options.jobs : OnlineCores();
  window_settings.jobs = jobs;
  // The window keeps a pointer to the report, which is declared earlier and so outlives it.
  window_settings.report = report.IsOpen() ? &report : nullptr;
  TerminalWindow window(err, window_settings);

  RunState state;
  const auto started = std::chrono::steady_clock::now();
  RunStamping(settings, state, window);
  window.FinishProgress();
  // A rejected or uncompleted run gives status 2 and prints no summary.
  if (window.Rejected() || !window.Completed()) return kExitUsage;

  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  if (!options.quiet && state.SkippedCount == 0) {
    std::fprintf(err, kSummary.Get(), program.c_str(), state.FoundCount, state.StampedCount,
                 state.FailedCount, seconds, jobs, settings.TargetFolder.c_str());
  } else if (!options.quiet) {
    std::fprintf(err, kSummarySkipped.Get(), program.c_str(), state.FoundCount, state.StampedCount,
                 state.SkippedCount, state.FailedCount, seconds, jobs, settings.TargetFolder.c_str());
  }
  // Skipped files are no failure: 10 found, 8 stamped and 2 skipped gives 0.
  return state.FailedCount > 0 ? kExitSomeFailed : kExitAllStamped;
}
