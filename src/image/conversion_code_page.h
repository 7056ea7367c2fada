// The character set of narrow text for the image layer's conversions, and the conversions
// between narrow text and UTF-16 that use it (the codec lists' texts are UTF-16).
#pragma once

#include <string>
#include <string_view>

// The locale's character set (shell::LocaleCharset), chosen on first use and returned unchanged
// by every later call; the choice is published with an atomic exchange, so two first calls on two
// threads may both work it out and agree. Call setlocale before the first use.
const std::string& ConversionCodePage();

// Narrow text in ConversionCodePage() to UTF-16. False (and *out cleared) when the text does not
// convert or memory runs out; never throws.
bool NarrowToUtf16(std::string_view text, std::u16string* out);
// UTF-16 to narrow text in ConversionCodePage(). False when a character has no form there or
// memory runs out; never throws.
bool Utf16ToNarrow(std::u16string_view text, std::string* out);
