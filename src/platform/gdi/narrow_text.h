// Decoding of the narrow text handed to the font and text calls: bytes in the locale's character
// set. Internal to the drawing layer.
#pragma once

#include <string>
#include <string_view>

namespace gdi {

// The code points of `text`, narrow text in the locale's character set. Bytes that do not decode
// become U+FFFD, so any byte string gives a result. A process that never chose a locale (the
// "C" locale, whose set is plain ASCII) is taken to speak UTF-8, of which ASCII is a part.
std::u32string DecodeNarrowText(std::string_view text);

// The same for text in the named character set (as nl_langinfo names it).
std::u32string DecodeNarrowText(std::string_view text, const char* charset);

// The same text as UTF-8, as fontconfig takes family names.
std::string NarrowTextToUtf8(std::string_view text);

}  // namespace gdi
