/*
 * Converts between TOML files and flat lists of entries whose values are held as text.
 * ReadPresetFile gives each value a text and a kind; WritePresetFile uses the kind to choose the
 * TOML type again, builds the output in memory and puts it in place through a temporary file.
 * Exceptions from parsing and serialising end here, as false with a reason in *error.
 */
#include "engine/preset_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sstream>

#include <toml++/toml.h>

namespace {

std::string NumberText(double value) {
  char text[64];
  // to_chars adds no terminator, so the string's end comes from written.ptr; 64 bytes hold the
  // shortest form of any double.
  const auto written = std::to_chars(text, text + sizeof text, value);
  return std::string(text, written.ptr);
}

bool WriteAll(int fd, const std::string& bytes) {
  // A write may take only part of the bytes: if 600 of 1000 go out, the next call starts at offset
  // 600.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

bool ReadPresetFile(const std::string& path, std::vector<PresetEntry>* entries, std::string* error) {
  entries->clear();
  toml::table table;
  try {
    table = toml::parse_file(path);
  } catch (const toml::parse_error& failure) {
    std::string why(failure.description());
    if (failure.source().begin.line != 0) why = "line " + std::to_string(failure.source().begin.line) + ": " + why;
    *error = shell::FormatText(kPresetUnreadable.Get(), path.c_str(), why.c_str());
    return false;
  } catch (const std::exception& failure) {
    *error = shell::FormatText(kPresetUnreadable.Get(), path.c_str(), failure.what());
    return false;
  }
  for (const auto& [key, node] : table) {
    PresetEntry entry;
    entry.Name = std::string(key.str());
    if (const auto* text = node.as_string()) {
      entry.Value = text->get();
    } else if (const auto* integer = node.as_integer()) {
      entry.Value = std::to_string(integer->get());
      entry.Type = PresetEntry::Kind::kNumber;
    } else if (const auto* number = node.as_floating_point()) {
      // A whole float loses its point: 2.0 becomes "2", which WritePresetFile would store as an
      // integer.
      entry.Value = NumberText(number->get());
      entry.Type = PresetEntry::Kind::kNumber;
    } else if (const auto* flag = node.as_boolean()) {
      entry.Value = flag->get() ? "true" : "false";
      entry.Type = PresetEntry::Kind::kFlag;
    } else {
      *error = shell::FormatText(kPresetBadValue.Get(), entry.Name.c_str());
      // Entries that came earlier in key order are still in *entries, so callers must go by the
      // return value.
      return false;
    }
    entries->push_back(std::move(entry));
  }
  return true;
}

bool WritePresetFile(const std::string& path, const std::vector<PresetEntry>& entries, std::string* error) {
  // Serialised in full before any file is touched, so an exception here leaves an existing preset
  // as it was.
  std::string bytes;
  try {
    toml::table table;
    for (const PresetEntry& entry : entries) {
      std::int64_t integer = 0;
      double number = 0;
      const char* begin = entry.Value.data();
      const char* end = begin + entry.Value.size();
      if (entry.Type == PresetEntry::Kind::kFlag) {
        table.insert_or_assign(entry.Name, entry.Value == "true");
      } else if (entry.Type == PresetEntry::Kind::kNumber && std::from_chars(begin, end, integer).ptr == end) {
        // "30" is consumed to its end and stored as an integer; "2.5" stops at the point and goes
        // on to the double test, and "12px" fails both and stays a string.
        table.insert_or_assign(entry.Name, integer);
      } else if (entry.Type == PresetEntry::Kind::kNumber && std::from_chars(begin, end, number).ptr == end) {
        table.insert_or_assign(entry.Name, number);
      } else {
        table.insert_or_assign(entry.Name, entry.Value);
      }
    }
    std::ostringstream out;
    out << "# Pictora preset\n" << table << "\n";
    bytes = out.str();
  } catch (const std::exception& failure) {
    *error = shell::FormatText(kPresetUnwritable.Get(), path.c_str(), failure.what());
    return false;
  }

  // Written beside the final name and renamed over it once complete.
  std::string temporary = path + ".XXXXXX";
  // mkstemp fills in the X's within `temporary`, which rename and unlink then use; staying in the
  // same folder keeps the rename on one file system.
  const int fd = ::mkstemp(temporary.data());
  bool written = fd >= 0;
  int saved_errno = errno;
  if (written) {
    ::fchmod(fd, 0644);
    // Synced before the rename, so the final name does not come to stand for data that has yet to
    // reach the disk.
    written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    saved_errno = errno;
    // close stands left of && so that the descriptor is released even after a failed write.
    written = ::close(fd) == 0 && written;
    if (written && ::rename(temporary.c_str(), path.c_str()) != 0) {
      written = false;
      saved_errno = errno;
    }
    if (!written) ::unlink(temporary.c_str());
  }
  if (!written) {
    *error = shell::FormatText(kPresetUnwritable.Get(), path.c_str(), std::strerror(saved_errno));
    return false;
  }
  return true;
}

std::string PresetNumber(double value) {
  char text[64];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// Red is printed first although a COLORREF holds it in the low byte: 0x000080FF gives "FF8000".
std::string PresetColour(gdi::COLORREF color) {
  char text[8];
  std::snprintf(text, sizeof text, "%02X%02X%02X", gdi::GetRValue(color), gdi::GetGValue(color), gdi::GetBValue(color));
  return text;
}
