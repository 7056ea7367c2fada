// Conversion between narrow text in a named character set and UTF-16, through iconv.
// Failures are statuses, never exceptions. Safe on several threads at once: each call has its own
// converter.
#pragma once

#include <string>
#include <string_view>

namespace shell {

// The character set of narrow text in the current locale (nl_langinfo(CODESET)), e.g. "UTF-8"
// or "GB18030". Meaningful once the program has called setlocale(LC_ALL, ""). The "C" locale's
// ASCII ("ANSI_X3.4-1968") is reported as "UTF-8": Linux file names and texts are UTF-8 in
// practice, and ASCII would refuse every byte above 0x7F.
std::string LocaleCharset();

// Narrow text in `charset` to UTF-16. False (and *out cleared) when the text does not convert.
bool NarrowToUtf16(std::string_view text, const std::string& charset, std::u16string* out);
// UTF-16 to narrow text in `charset`. False when a character has no form there.
bool Utf16ToNarrow(std::u16string_view text, const std::string& charset, std::string* out);
// Narrow text in `charset` to UTF-32 code points; bytes that do not decode become U+FFFD.
std::u32string NarrowToUtf32Lenient(std::string_view text, const std::string& charset);

}  // namespace shell
