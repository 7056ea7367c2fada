// BuildImportFilter: the open-file dialog's filter text from the decoder list.
#include "image/import_filter.h"

#include <memory>
#include <new>

#include "image/codec_session.h"
#include "image/conversion_code_page.h"

// One pass fills two strings, because the all-files entry comes first but needs the patterns of
// every decoder kept. With separator '|', description "All" and decoders JPEG "*.jpg;*.jpeg" and
// PNG "*.png", the text is "All|*.jpg;*.jpeg;*.png|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|PNG
// (*.png)|*.png||".
HRESULT BuildImportFilterFromList(const codec::ImageCodecInfo* decoders, std::uint32_t count, std::string& filter,
                                  std::vector<codec::Guid>& formats, const char* all_files_description,
                                  std::uint32_t exclusion_flags, char separator) {
  if (decoders == nullptr && count > 0) return E_FAIL;
  // Built aside and appended at the end, so that a failure part-way appends nothing.
  try {
    std::vector<codec::Guid> new_formats;
    std::string all_patterns, entries;
    // Pushed before the loop so that the identifiers keep the order of the entries in the text.
    if (all_files_description != nullptr) new_formats.push_back(codec::kGuidNull);
    for (std::uint32_t i = 0; i < count; ++i) {
      const codec::ImageCodecInfo& decoder = decoders[i];
      // Skipping here keeps the format out of the all-files patterns and the identifiers too.
      if (IsFormatExcluded(decoder.FormatID, exclusion_flags)) continue;
      std::string patterns, description;
      // A null text counts as empty, but one that does not convert fails the whole build.
      if (!Utf16ToNarrow(decoder.FilenameExtension ? decoder.FilenameExtension : u"", &patterns) ||
          !Utf16ToNarrow(decoder.FormatDescription ? decoder.FormatDescription : u"", &description))
        return E_FAIL;
      entries += description;
      entries += " (";
      entries += patterns;
      entries += ')';
      entries += separator;
      entries += patterns;
      entries += separator;
      new_formats.push_back(decoder.FormatID);
      if (!all_patterns.empty()) all_patterns += ';';
      all_patterns += patterns;
    }

    std::string text;
    if (all_files_description != nullptr) {
      text += all_files_description;
      text += separator;
      text += all_patterns;
      text += separator;
    }
    text += entries;
    text += separator;
    // With no entries the text so far is a single separator; this makes it the pair that otherwise
    // comes from the last entry's separator and the closing one.
    if (formats.empty() && new_formats.empty()) text += separator;

    formats.reserve(formats.size() + new_formats.size());
    filter.reserve(filter.size() + text.size());
    // Past the reservations nothing allocates, so both appends happen or neither.
    formats.insert(formats.end(), new_formats.begin(), new_formats.end());
    filter += text;
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  } catch (const std::length_error&) {
    return E_OUTOFMEMORY;
  }
}

HRESULT BuildImportFilter(std::string& filter, std::vector<codec::Guid>& formats, const char* all_files_description,
                          std::uint32_t exclusion_flags, char separator) {
  // Must come before the decoder queries. The platform is left running on return.
  if (!CodecSession::Start()) return E_FAIL;
  std::uint32_t count = 0, size = 0;
  // A count or size that the platform did not give is never used.
  if (codec::GetImageDecodersSize(&count, &size) != codec::Status::Ok) return E_FAIL;
  // The list builder reads count records from the block, so size must cover them; the product is
  // taken in 64 bits so that a large count cannot wrap round and pass.
  if (static_cast<std::uint64_t>(count) * sizeof(codec::ImageCodecInfo) > size) return E_FAIL;
  std::unique_ptr<std::uint8_t[]> block(new (std::nothrow) std::uint8_t[size == 0 ? 1 : size]);
  if (!block) return E_OUTOFMEMORY;
  codec::ImageCodecInfo* decoders = reinterpret_cast<codec::ImageCodecInfo*>(block.get());
  if (codec::GetImageDecoders(count, size, decoders) != codec::Status::Ok) return E_FAIL;
  // The records lie in block, which must stay alive until this call has copied their texts into
  // its own strings.
  return BuildImportFilterFromList(decoders, count, filter, formats, all_files_description, exclusion_flags,
                                   separator);
}
