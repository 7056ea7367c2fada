/*
 * Turns finished file outcomes into JSON lines appended to a report. Write builds each line from
 * the outcome and passes its strings through JsonString, which asks Utf8Length how many bytes to
 * copy or whether to escape a single one. The FILE handle belongs to the object: Open sets it,
 * Write does nothing while it is null, and the destructor closes it.
 */
#include "cli/report_file.h"

#include <cstdint>

namespace {

// The length of the valid UTF-8 sequence at text[at], or 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
std::size_t Utf8Length(const std::string& text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(at);
  std::size_t length;
  std::uint32_t point;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    point = lead & 0x07;
  } else {
    return 0;
  }
  // The caller keeps at below text.size(), so the subtraction cannot wrap; a sequence cut off by
  // the end of the text is rejected before its bytes are read.
  if (text.size() - at < length) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    point = point << 6 | (byte(at + i) & 0x3F);
  }
  // The smallest code point that needs this length rejects overlong forms: E0 80 AF decodes to
  // 0x2F, below 0x800, so it returns 0.
  const std::uint32_t least = length == 3 ? 0x800 : length == 4 ? 0x10000 : 0x80;
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string JsonString(const std::string& text) {
  std::string out = "\"";
  char escape[8];
  for (std::size_t at = 0; at < text.size();) {
    const auto c = static_cast<std::uint8_t>(text[at]);
    const std::size_t length = Utf8Length(text, at);
    if (length == 0) {
      std::snprintf(escape, sizeof escape, "\\udc%02x", c);
      out += escape;
      ++at;
      continue;
    }
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out.append(text, at, length);
    }
    at += length;
  }
  return out + "\"";
}

ReportFile::~ReportFile() {
  if (file_ != nullptr) std::fclose(file_);
}

bool ReportFile::Open(const std::string& path) {
  file_ = std::fopen(path.c_str(), "ae");
  return file_ != nullptr;
}

void ReportFile::Write(const std::string& input, const FileOutcome& outcome) {
  if (file_ == nullptr) return;
  const char* status = outcome.Skipped ? "skipped" : outcome.Stamped() ? "stamped" : "failed";
  // Holds a finished JSON value, either a bare null or an already quoted string, so the line below
  // adds no quotes around it.
  const std::string reason = outcome.Skipped || outcome.Stamped() ? "null" : JsonString(FailureReason(outcome));
  const std::string line = "{\"input\":" + JsonString(outcome.SourcePath.empty() ? input : outcome.SourcePath) +
                           ",\"output\":" + JsonString(outcome.OutputPath) + ",\"status\":\"" + status +
                           "\",\"reason\":" + reason + ",\"milliseconds\":" + std::to_string(outcome.Milliseconds) +
                           "}\n";
  std::fwrite(line.data(), 1, line.size(), file_);
  std::fflush(file_);
}
