// The filter text of the open-file dialog, built from the codec platform's decoder list: one
// entry offering every readable format, then one entry per decoder, each a label and a pattern
// list joined by a separator; and alongside, one format identifier per entry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image/hresult.h"
#include "platform/codec/codec.h"

// Exclusion bits: bit k leaves out the format in row k of this list (GIF, BMP, EMF, WMF, JPEG,
// PNG, TIFF, Icon); bit 31 leaves out every format not in the list.
inline constexpr std::uint32_t kExcludeGif = 0x1;
inline constexpr std::uint32_t kExcludeBmp = 0x2;
inline constexpr std::uint32_t kExcludeEmf = 0x4;
inline constexpr std::uint32_t kExcludeWmf = 0x8;
inline constexpr std::uint32_t kExcludeJpeg = 0x10;
inline constexpr std::uint32_t kExcludePng = 0x20;
inline constexpr std::uint32_t kExcludeTiff = 0x40;
inline constexpr std::uint32_t kExcludeIcon = 0x80;
inline constexpr std::uint32_t kExcludeOthers = 0x80000000u;

// True when `format`'s bit is set in `exclusion_flags`; a format not in the list is excluded
// exactly when bit 31 is set.
bool IsFormatExcluded(const codec::Guid& format, std::uint32_t exclusion_flags);

// Appends the filter for the platform's decoders to `filter` and their identifiers to `formats`
// (neither is cleared). With S = separator, D = all_files_description, Pk / Lk the patterns and
// description of the k-th decoder not excluded:
//   D S P1;...;Pn S L1 (P1) S P1 S ... Ln (Pn) S Pn S S     (D null: no "D S P1;...;Pn S" part)
// and with no decoder left "D S S S", or "S S" without D when `formats` is still empty. The
// identifiers are kGuidNull for the all-files entry (when D is given), then each listed decoder's
// FormatID. S_OK; E_FAIL when the codec platform does not start or the list cannot be read or
// converted; E_OUTOFMEMORY without memory. On failure nothing is appended.
HRESULT BuildImportFilter(std::string& filter, std::vector<codec::Guid>& formats, const char* all_files_description,
                          std::uint32_t exclusion_flags, char separator);

// The same from a decoder list the caller gives (`count` records), without the platform.
HRESULT BuildImportFilterFromList(const codec::ImageCodecInfo* decoders, std::uint32_t count, std::string& filter,
                                  std::vector<codec::Guid>& formats, const char* all_files_description,
                                  std::uint32_t exclusion_flags, char separator);
