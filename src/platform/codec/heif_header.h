// The header read that bounds a HEIF file's decoding before libheif is given it. Internal to
// the codec layer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace codec {

// Whether every size the file's header names fits the decode budget (FitsDecodeBudget at 8 bytes
// a pixel): each item's data within the file (or its idat box), each image size (ispe), each grid
// and overlay canvas, and each picture size in the HEVC parameter sets and AV1 sequence headers
// of the codec configurations and the items' data. A file too damaged to read that far is
// passed on (libheif refuses it); only sizes read and found too large give false.
bool HeifHeaderFits(const std::uint8_t* data, std::size_t size);

}  // namespace codec
