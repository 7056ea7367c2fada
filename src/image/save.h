// Choosing an encoder from the codec platform's encoder list, for CRasterImage::Save.
#pragma once

#include <cstdint>

#include "platform/codec/codec.h"

// The class id of the first encoder, in list order, one of whose ";"-separated patterns has the
// extension `extension` (narrow, beginning with its dot, as shell::PathFindExtension gives it),
// compared without regard to ASCII case; within an encoder the patterns are tried left to right
// and only each pattern's extension counts. kGuidNull when none has it, or when `extension` does
// not convert to UTF-16.
codec::Guid FindEncoderByExtension(const char* extension, const codec::ImageCodecInfo* encoders, std::uint32_t count);

// The class id of the first encoder, in list order, whose FormatID is `format`; kGuidNull when
// none is.
codec::Guid FindEncoderByFormat(const codec::Guid& format, const codec::ImageCodecInfo* encoders, std::uint32_t count);
