// ReportFile: --report FILE, one JSON object a line for every finished file, written and flushed
// as the file finishes so that `tail -f` shows the run as it goes:
//
//   {"input":"/in/a.jpg","output":"/out/Text_a.jpg","status":"stamped","reason":null,"milliseconds":41}
//
// status is "stamped", "skipped" or "failed"; reason is FailureReason's text for a failed file,
// else null. Names are bytes: control characters are escaped, and each byte that is not part of
// valid UTF-8 is written as \udcXX (XX its value), as Python's surrogateescape reads them back.
#pragma once

#include <cstdio>
#include <string>

#include "engine/file_outcome.h"

class ReportFile {
 public:
  ReportFile() = default;
  ~ReportFile();
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  // Opens `path` for appending (created with mode 0666 less the umask), so a run resumed with
  // --existing skip adds to the report of the run it resumes. False with the system's error
  // number in errno when it cannot be opened.
  bool Open(const std::string& path);
  bool IsOpen() const { return file_ != nullptr; }

  // Writes the line for one finished file (`input` when the outcome names no source path).
  void Write(const std::string& input, const FileOutcome& outcome);

 private:
  std::FILE* file_ = nullptr;
};

// `text` as a JSON string, quotes included, escaped as above.
std::string JsonString(const std::string& text);
