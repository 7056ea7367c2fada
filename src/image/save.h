// Choosing an encoder from the codec platform's encoder list, and the metadata a copy keeps, for
// CRasterImage::Save and the other saves.
#pragma once

#include <cstdint>

#include "image/hresult.h"
#include "image/save_options.h"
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

// The class id of the encoder a save to `path` uses: the one of `format`, or with kGuidNull the
// one of the path's extension, or of options->EncoderExtension when options give one. S_OK;
// E_FAIL when no encoder fits (or the list cannot be had), E_OUTOFMEMORY for a null path or no
// memory.
HRESULT EncoderForSave(const char* path, const codec::Guid& format, const SaveOptions* options, codec::Guid* clsid);

// Edits `metadata` as `choice` says (kAll keeps it as it is).
void ApplyMetadataChoice(MetadataChoice choice, codec::ImageMetadata* metadata);
