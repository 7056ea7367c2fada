/*
 * Turns bytes in the locale's character set into code points, and code points into UTF-8. The name
 * of the set picks the path: UTF-8 and ASCII names use the built-in decoder, other names use
 * iconv, and a name iconv cannot open falls back to the built-in decoder. Neither path reports
 * failure to its caller. The UTF-8 form is rebuilt from decoded code points rather than copied
 * from the input, so malformed bytes are already replaced in it.
 */
#include "platform/gdi/narrow_text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace gdi {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsUtf8Charset(const char* name) {
  if (!name || !*name) return true;
  // nl_langinfo names ASCII "ANSI_X3.4-1968" under glibc; other C libraries say "646" or "ASCII".
  return strcasecmp(name, "UTF-8") == 0 || strcasecmp(name, "UTF8") == 0 ||
         strcasecmp(name, "ANSI_X3.4-1968") == 0 || strcasecmp(name, "ASCII") == 0 ||
         strcasecmp(name, "US-ASCII") == 0 || strcmp(name, "646") == 0;
}

// A strict UTF-8 decoder: overlong forms, surrogates and values past U+10FFFF are refused, and
// each refused byte becomes one U+FFFD, so decoding always moves on.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    int extra = 0;
    char32_t value = 0, minimum = 0;
    // C0 and C1 are left out because they could only begin overlong two-byte forms, and F5 and
    // above because they lie past U+10FFFF. The mask keeps the lead's payload bits: C3 A9 starts
    // with 3, and (3 << 6) | 0x29 gives U+00E9.
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1, value = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2, value = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3, value = lead & 0x07, minimum = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    // Keeps the loop below from reading past the end. Only the lead is consumed, so a final E2 82
    // gives two U+FFFD: the stray 82 is refused on its own in the next round.
    if (i + static_cast<std::size_t>(extra) >= size) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    bool valid = true;
    for (int k = 1; k <= extra; ++k) {
      const unsigned char next = bytes[i + k];
      if ((next & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      value = (value << 6) | (next & 0x3F);
    }
    // The minimum catches overlong forms the lead ranges let through, such as E0 80 80, which
    // decodes to 0.
    if (!valid || value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    out.push_back(value);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

// Other character sets (GB18030, Big5...) go through iconv into UTF-32; a sequence iconv
// refuses costs one byte and one U+FFFD.
std::u32string DecodeWithIconv(std::string_view text, const char* charset) {
  iconv_t cd = iconv_open("UTF-32LE", charset);
  if (cd == reinterpret_cast<iconv_t>(-1)) return DecodeUtf8(text);
  std::u32string out;
  // iconv takes a pointer to non-const input, hence the copy.
  std::string input(text);
  char* in = input.data();
  std::size_t in_left = input.size();
  char32_t buffer[256];
  while (in_left > 0) {
    char* out_ptr = reinterpret_cast<char*>(buffer);
    std::size_t out_left = sizeof(buffer);
    const std::size_t result = iconv(cd, &in, &in_left, &out_ptr, &out_left);
    const std::size_t produced = (sizeof(buffer) - out_left) / sizeof(char32_t);
    for (std::size_t k = 0; k < produced; ++k) {
      // The output is little-endian by request, so each value is assembled from bytes whatever the
      // host's byte order.
      const unsigned char* b = reinterpret_cast<const unsigned char*>(&buffer[k]);
      out.push_back(static_cast<char32_t>(b[0]) | (static_cast<char32_t>(b[1]) << 8) |
                    (static_cast<char32_t>(b[2]) << 16) | (static_cast<char32_t>(b[3]) << 24));
    }
    if (result == static_cast<std::size_t>(-1)) {
      // A full buffer is no error: iconv has advanced in and in_left past what it converted, and
      // the next round resumes there.
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut short at the end): skip one byte and start afresh.
      out.push_back(kReplacement);
      ++in;
      --in_left;
      // Returns the converter to its initial shift state before the next byte is tried.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}

// U+20AC takes the three-byte branch and becomes E2 82 AC.
void AppendUtf8(char32_t c, std::string* out) {
  if (c < 0x80) {
    out->push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (c >> 6)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (c >> 12)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | (c >> 18)));
    out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

}  // namespace

std::u32string DecodeNarrowText(std::string_view text, const char* charset) {
  if (IsUtf8Charset(charset)) return DecodeUtf8(text);
  return DecodeWithIconv(text, charset);
}

// The locale is asked at each call, so a later setlocale takes effect.
std::u32string DecodeNarrowText(std::string_view text) { return DecodeNarrowText(text, nl_langinfo(CODESET)); }

std::string NarrowTextToUtf8(std::string_view text) {
  std::string out;
  for (char32_t c : DecodeNarrowText(text)) AppendUtf8(c, &out);
  return out;
}

}  // namespace gdi
