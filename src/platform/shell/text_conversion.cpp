// Narrow text <-> UTF-16 / UTF-32 through iconv. Every call opens its own converter, so calls
// on several threads never share conversion state.
#include <errno.h>
#include <iconv.h>
#include <langinfo.h>

#include <bit>
#include <cstring>
#include <new>
#include <vector>

#include "platform/shell/text_conversion.h"

namespace shell {
namespace {

constexpr const char* kUtf16 = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE";
constexpr const char* kUtf32 = std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE";

class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Converter() {
    if (valid()) ::iconv_close(cd_);
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;
  bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  iconv_t get() const { return cd_; }

 private:
  iconv_t cd_;
};

// Converts all of `input` into `*output` (bytes). Strict: an invalid or incomplete sequence
// fails. The output grows as needed; it is bounded by a fixed multiple of the input.
bool ConvertStrict(const Converter& converter, const char* input, std::size_t input_size, std::vector<char>* output) {
  output->assign(input_size * 4 + 16, '\0');
  char* in = const_cast<char*>(input);
  std::size_t in_left = input_size;
  std::size_t written = 0;
  for (;;) {
    char* out = output->data() + written;
    std::size_t out_left = output->size() - written;
    const std::size_t result = ::iconv(converter.get(), in_left > 0 ? &in : nullptr, &in_left, &out, &out_left);
    written = output->size() - out_left;
    if (result != static_cast<std::size_t>(-1)) {
      if (in_left == 0) break;
      continue;
    }
    if (errno != E2BIG) return false;  // EILSEQ, EINVAL: the text does not convert
    output->resize(output->size() * 2);
  }
  // Flush any shift state the target set needs at the end.
  for (;;) {
    char* out = output->data() + written;
    std::size_t out_left = output->size() - written;
    const std::size_t result = ::iconv(converter.get(), nullptr, nullptr, &out, &out_left);
    written = output->size() - out_left;
    if (result != static_cast<std::size_t>(-1)) break;
    if (errno != E2BIG) return false;
    output->resize(output->size() * 2);
  }
  output->resize(written);
  return true;
}

}  // namespace

std::string LocaleCharset() {
  const char* codeset = ::nl_langinfo(CODESET);
  // The "C" locale calls itself ASCII, but Linux file names and texts are UTF-8 in practice;
  // reading them as ASCII would fail every name with a byte above 0x7F.
  if (codeset == nullptr || *codeset == '\0' || std::strcmp(codeset, "ANSI_X3.4-1968") == 0 ||
      std::strcmp(codeset, "ASCII") == 0 || std::strcmp(codeset, "US-ASCII") == 0)
    return "UTF-8";
  return codeset;
}

bool NarrowToUtf16(std::string_view text, const std::string& charset, std::u16string* out) {
  out->clear();
  try {
    Converter converter(kUtf16, charset.c_str());
    if (!converter.valid()) return false;
    std::vector<char> bytes;
    if (!ConvertStrict(converter, text.data(), text.size(), &bytes)) return false;
    out->resize(bytes.size() / sizeof(char16_t));
    std::memcpy(out->data(), bytes.data(), out->size() * sizeof(char16_t));
    return true;
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
}

bool Utf16ToNarrow(std::u16string_view text, const std::string& charset, std::string* out) {
  out->clear();
  try {
    Converter converter(charset.c_str(), kUtf16);
    if (!converter.valid()) return false;
    std::vector<char> bytes;
    if (!ConvertStrict(converter, reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t), &bytes))
      return false;
    out->assign(bytes.data(), bytes.size());
    return true;
  } catch (const std::bad_alloc&) {
    out->clear();
    return false;
  }
}

std::u32string NarrowToUtf32Lenient(std::string_view text, const std::string& charset) {
  std::u32string result;
  try {
    Converter converter(kUtf32, charset.c_str());
    if (!converter.valid()) {
      // An unknown character set: every byte is a character we cannot name.
      result.assign(text.size(), U'\uFFFD');
      return result;
    }
    char* in = const_cast<char*>(text.data());
    std::size_t in_left = text.size();
    char32_t chunk[256];
    while (in_left > 0) {
      char* out = reinterpret_cast<char*>(chunk);
      std::size_t out_left = sizeof(chunk);
      const std::size_t status = ::iconv(converter.get(), &in, &in_left, &out, &out_left);
      const int error = errno;
      result.append(chunk, (sizeof(chunk) - out_left) / sizeof(char32_t));
      if (status != static_cast<std::size_t>(-1) || error == E2BIG) continue;
      // EILSEQ or EINVAL (a sequence cut short at the end): one replacement for the byte that
      // does not decode, then go on from the next byte in a fresh state.
      result.push_back(U'\uFFFD');
      ++in;
      --in_left;
      ::iconv(converter.get(), nullptr, nullptr, nullptr, nullptr);
    }
  } catch (const std::bad_alloc&) {
    result.clear();
  }
  return result;
}

}  // namespace shell
