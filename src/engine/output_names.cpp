/*
 * Builds the output name of a copy from a pattern and plans the output path of the listed files
 * before any is written. CheckNamePattern vets a pattern, EffectiveNamePattern picks the one in
 * force, and ExpandNamePattern fills it in. PlanOutputs runs these last two over the list and
 * records on the node the path and whether the file is to be skipped or failed.
 */
#include "engine/output_names.h"

#include <sys/stat.h>

#include <set>
#include <string_view>
#include <utility>

namespace {

// These are the names CheckNamePattern accepts; a new field also needs a branch in
// ExpandNamePattern, or it would pass the check and then appear literally in file names.
constexpr std::string_view kFields[] = {"prefix", "name", "stem", "ext", "n", "date"};

bool IsField(std::string_view field) {
  for (std::string_view known : kFields) {
    if (known == field) return true;
  }
  return false;
}

std::string BaseName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool CheckNamePattern(const std::string& pattern, std::string* bad) {
  if (pattern.find('/') != std::string::npos) {
    *bad = "/";
    return false;
  }
  // The field runs to the next closing brace, so "{a{n}" is refused whole, as "a{n" is no field. A
  // closing brace with no opening one is plain text and passes.
  for (std::size_t at = pattern.find('{'); at != std::string::npos; at = pattern.find('{', at + 1)) {
    const std::size_t end = pattern.find('}', at);
    if (end == std::string::npos || !IsField(std::string_view(pattern).substr(at + 1, end - at - 1))) {
      *bad = pattern.substr(at, end == std::string::npos ? std::string::npos : end - at + 1);
      return false;
    }
  }
  return true;
}

std::string EffectiveNamePattern(const StampSettings& settings) {
  if (!settings.NamePattern.empty()) return settings.NamePattern;
  return settings.Format == OutputFormat::kSame ? "{prefix}{name}" : "{prefix}{stem}.{ext}";
}

bool NamesNeedDate(const StampSettings& settings) {
  return EffectiveNamePattern(settings).find("{date}") != std::string::npos;
}

// "a.tar.gz" gives "a.tar", while ".profile" and "photo" come back whole.
std::string NameStem(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string ExpandNamePattern(const std::string& pattern, const NameFields& fields) {
  std::string result;
  std::size_t at = 0;
  while (at < pattern.size()) {
    const std::size_t open = pattern.find('{', at);
    const std::size_t close = open == std::string::npos ? std::string::npos : pattern.find('}', open);
    // Without a complete field ahead, the rest of the pattern is literal text and ends the loop.
    if (close == std::string::npos) {
      result.append(pattern, at, std::string::npos);
      break;
    }
    result.append(pattern, at, open - at);
    const std::string_view field = std::string_view(pattern).substr(open + 1, close - open - 1);
    if (field == "prefix") result += fields.prefix;
    else if (field == "name") result += fields.name;
    else if (field == "stem") result += NameStem(fields.name);
    else if (field == "ext") result += fields.ext;
    else if (field == "n") result += std::to_string(fields.number);
    else if (field == "date") result += fields.date;
    else result.append(pattern, open, close - open + 1);
    // Scanning resumes in the pattern, not in the result, so a source file named "{n}.jpg" keeps
    // its braces.
    at = close + 1;
  }
  return result;
}

// The list head carries no file, so both loops start at its Next. Paths are settled in list order,
// and that order decides which of two files with the same output keeps it.
void PlanOutputs(const StampSettings& settings, RunState& state, const char* prefix) {
  if (!state.FileListHead) return;
  const std::string pattern = EffectiveNamePattern(settings);
  const char* format_extension = OutputFormatExtension(settings.Format);

  // The listed files themselves, which a pattern of the user's must not write over.
  std::set<std::pair<dev_t, ino_t>> inputs;
  // Files are known by device and inode, so an output that reaches an input through a link or
  // another spelling of the path is still recognised. The set stays empty under the default
  // patterns, which turns the check off below.
  if (!settings.NamePattern.empty()) {
    for (const FileNode* node = state.FileListHead->Next.get(); node; node = node->Next.get()) {
      struct stat info;
      const std::string& path = node->SourcePath.empty() ? settings.SourceFolder + "/" + node->Name : node->SourcePath;
      if (::stat(path.c_str(), &info) == 0) inputs.insert({info.st_dev, info.st_ino});
    }
  }

  std::set<std::string> claimed;
  for (FileNode* node = state.FileListHead->Next.get(); node; node = node->Next.get()) {
    NameFields fields;
    fields.prefix = prefix;
    fields.name = BaseName(node->Name);
    // With no chosen format, the extension is what follows the stem and its dot: "IMG.JPG" has a
    // stem of 3 characters and gives "JPG"; "photo" has nothing past its stem and gives an empty
    // extension.
    const std::size_t stem = NameStem(fields.name).size();
    fields.ext = *format_extension != '\0' ? format_extension
                 : stem < fields.name.size() ? fields.name.substr(stem + 1)
                                             : std::string();
    fields.number = node->Number;
    fields.date = node->Date;
    const std::string name = ExpandNamePattern(pattern, fields);
    std::string folder = settings.TargetFolder;
    if (!node->OutputFolder.empty()) folder += "/" + node->OutputFolder;
    node->OutputPath = folder + "/" + name;
    // Both marks are reset first, so planning the same list again keeps nothing from an earlier
    // plan.
    node->Skip = false;
    node->PlannedFailure = FileFailure::kNone;

    if (name.empty() || name == "." || name == "..") {
      node->PlannedFailure = FileFailure::kBadOutputName;
      continue;
    }
    // Paths are compared as text. The first file claims the path even if it is itself skipped or
    // failed further down.
    if (!claimed.insert(node->OutputPath).second) {
      node->PlannedFailure = FileFailure::kSameOutput;
      continue;
    }
    struct stat info;
    // Nothing below can change the plan in this case, so the file system is not asked.
    if (inputs.empty() && settings.Existing == ExistingOutputs::kOverwrite) continue;
    // lstat counts a dangling link as an existing output. The stat that follows refills info with
    // the link's target, which is what has to be compared with the inputs.
    const bool exists = ::lstat(node->OutputPath.c_str(), &info) == 0;
    if (exists && !inputs.empty() && ::stat(node->OutputPath.c_str(), &info) == 0 &&
        inputs.count({info.st_dev, info.st_ino}) != 0) {
      // Tested before the Existing setting, so an output that is also an input fails even under
      // kSkip.
      node->PlannedFailure = FileFailure::kReplacesInput;
    } else if (exists && settings.Existing == ExistingOutputs::kSkip) {
      node->Skip = true;
    } else if (exists && settings.Existing == ExistingOutputs::kFail) {
      node->PlannedFailure = FileFailure::kExists;
    }
  }
}
