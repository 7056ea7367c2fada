// Whether UTF-8 text holds Chinese: Han characters, CJK punctuation or full-width forms.
#pragma once

#include <cstdint>
#include <string_view>

// Decodes one code point at a time, sized by its lead byte, and stops at the first in a listed
// range.
inline bool ContainsChinese(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    const int length = byte < 0x80 ? 1 : byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    // Keeps the lead byte's payload bits: E5 9B BE starts as 5 and becomes 0x56FE, a Han
    // character.
    std::uint32_t code = length == 1 ? byte : byte & (0xFFu >> (length + 1));
    for (int k = 1; k < length && i + k < text.size(); ++k)
      code = code << 6 | (static_cast<std::uint8_t>(text[i + k]) & 0x3Fu);
    if ((code >= 0x2E80 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF) ||
        (code >= 0xFF00 && code <= 0xFFEF) || (code >= 0x20000 && code <= 0x2FFFF))
      return true;
    i += static_cast<std::size_t>(length);
  }
  return false;
}
