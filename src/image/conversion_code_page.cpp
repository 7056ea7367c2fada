// The conversion character set, chosen once, and the conversions that use it.
#include "image/conversion_code_page.h"

#include <atomic>
#include <memory>
#include <new>

#include "platform/shell/text_conversion.h"

namespace {

// The chosen set lives for the rest of the process once published; a loser of the race to
// publish drops its own copy.
std::atomic<const std::string*> g_code_page{nullptr};

}  // namespace

const std::string& ConversionCodePage() {
  if (const std::string* chosen = g_code_page.load(std::memory_order_acquire)) return *chosen;
  static const std::string kFallback = "UTF-8";
  std::unique_ptr<std::string> mine(new (std::nothrow) std::string);
  if (!mine) return kFallback;
  try {
    *mine = shell::LocaleCharset();
  } catch (const std::bad_alloc&) {
    return kFallback;
  }
  const std::string* expected = nullptr;
  if (g_code_page.compare_exchange_strong(expected, mine.get(), std::memory_order_acq_rel)) return *mine.release();
  return *expected;
}

bool NarrowToUtf16(std::string_view text, std::u16string* out) {
  return shell::NarrowToUtf16(text, ConversionCodePage(), out);
}

bool Utf16ToNarrow(std::u16string_view text, std::string* out) {
  return shell::Utf16ToNarrow(text, ConversionCodePage(), out);
}
