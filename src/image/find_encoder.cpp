// Encoder lookup by extension and by format identifier.
#include <string>

#include "image/conversion_code_page.h"
#include "image/save.h"
#include "platform/shell/shell.h"

namespace {

// Minus one is never a real index, so it cannot clash with position 0 or with a position at the
// list's end.
constexpr std::ptrdiff_t kNoMoreTokens = -1;

// The next ";"-separated token of `list` from `*position`: leading ";" are skipped and the
// position moves past the token. When only separators or nothing remain, the token is empty and
// the position becomes kNoMoreTokens.
std::u16string NextToken(const std::u16string& list, std::ptrdiff_t* position) {
  std::size_t start = static_cast<std::size_t>(*position);
  while (start < list.size() && list[start] == u';') ++start;
  // After the last token the position is the list's length, not yet the end mark, so that token
  // still gets compared; the next call ends the walk here. For "*.jpg;*.png", position 0 gives
  // "*.jpg" and 5, 5 gives "*.png" and 11, and 11 gives the end mark.
  if (start >= list.size()) {
    *position = kNoMoreTokens;
    return std::u16string();
  }
  std::size_t end = list.find(u';', start);
  if (end == std::u16string::npos) end = list.size();
  *position = static_cast<std::ptrdiff_t>(end);
  return list.substr(start, end - start);
}

// Folds A to Z only, so the result does not depend on the locale; accented letters must match
// exactly.
char16_t FoldAscii(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; }

bool EqualIgnoringCase(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

codec::Guid FindEncoderByExtension(const char* extension, const codec::ImageCodecInfo* encoders, std::uint32_t count) {
  if (extension == nullptr || (encoders == nullptr && count > 0)) return codec::kGuidNull;
  std::u16string wanted;
  // The encoders' patterns are UTF-16, so the extension is converted once before the loop. To the
  // caller a failed conversion looks like no match.
  if (!NarrowToUtf16(extension, &wanted)) return codec::kGuidNull;
  try {
    for (std::uint32_t i = 0; i < count; ++i) {
      if (encoders[i].FilenameExtension == nullptr) continue;
      const std::u16string patterns = encoders[i].FilenameExtension;
      std::ptrdiff_t position = 0;
      while (position != kNoMoreTokens) {
        const std::u16string token = NextToken(patterns, &position);
        // Without the position test, the empty token of the ending call would be compared too and
        // could match an empty extension.
        if (position != kNoMoreTokens && EqualIgnoringCase(shell::PathFindExtension(token), wanted))
          return encoders[i].Clsid;
      }
    }
  } catch (const std::bad_alloc&) {
    return codec::kGuidNull;
  }
  return codec::kGuidNull;
}

codec::Guid FindEncoderByFormat(const codec::Guid& format, const codec::ImageCodecInfo* encoders, std::uint32_t count) {
  if (encoders == nullptr) return codec::kGuidNull;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The first match in list order wins.
    if (encoders[i].FormatID == format) return encoders[i].Clsid;
  }
  return codec::kGuidNull;
}
