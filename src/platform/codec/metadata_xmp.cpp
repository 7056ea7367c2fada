/*
 * Scans the packet's raw bytes for the property name, without parsing the XML, and overwrites the
 * single digit that follows each usable match.
 */
#include "platform/codec/metadata_xmp.h"

#include <algorithm>
#include <cstring>

namespace codec {

namespace {

constexpr char kProperty[] = "tiff:Orientation";
constexpr std::size_t kPropertyBytes = sizeof(kProperty) - 1;

bool IsSpace(std::uint8_t c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool SetXmpOrientation(std::vector<std::uint8_t>* xmp, int value) {
  if (value < 1 || value > 8) return false;
  std::uint8_t* const begin = xmp->data();
  std::uint8_t* const end = begin + xmp->size();
  bool found = false;
  std::uint8_t* at = begin;
  while (true) {
    at = std::search(at, end, kProperty, kProperty + kPropertyBytes);
    if (at == end) break;
    // Comparing with begin first keeps at[-1] inside the packet when the name is its very first
    // text.
    const bool closing = at != begin && at[-1] == '/';
    at += kPropertyBytes;
    // The closing tag </tiff:Orientation> also matches; only an attribute or an opening tag
    // carries a value.
    if (closing) continue;
    std::uint8_t* p = at;
    while (p != end && IsSpace(*p)) ++p;
    if (p == end) break;
    if (*p == '=') {
      ++p;
      while (p != end && IsSpace(*p)) ++p;
      // An unquoted value is passed over; the search resumes right behind the name, because at has
      // already moved past it.
      if (p == end || (*p != '"' && *p != '\'')) continue;
      ++p;
    } else if (*p == '>') {
      ++p;
    } else {
      continue;  // another property whose name starts the same way
    }
    while (p != end && IsSpace(*p)) ++p;
    // Only a digit with no second digit behind it is replaced: with value 1, "6" becomes "1",
    // while "12" stays and does not count as found.
    if (p != end && *p >= '1' && *p <= '9' && (p + 1 == end || !(p[1] >= '0' && p[1] <= '9'))) {
      *p = static_cast<std::uint8_t>('0' + value);
      found = true;
    }
  }
  return found;
}

}  // namespace codec
