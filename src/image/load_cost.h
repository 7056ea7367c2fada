// What loading a file into a CRasterImage costs in memory, told from the file's header before
// anything is decoded, so that a run can hold several loads within one memory budget.
#pragma once

#include <cstdint>

struct LoadCost {
  std::uint64_t Check = 0;    // CheckLoad at its largest, in bytes
  std::uint64_t Load = 0;     // Load at its largest: the decoded picture (every frame of an
                              // animation), the decoder's working memory, the section when it is
                              // not the decoded rows themselves, and the turned copy of a picture
                              // turned upright
  std::uint64_t Picture = 0;  // the sections Load leaves in the object, every frame's
  std::uint64_t Frame = 0;    // one frame's section (Picture for a still picture): what a copy of
                              // one frame takes, such as the text copy or an encoder's working copy
  // A JPEG file stamped in place (JpegInPlace) at its largest, for a stamp whose decoded area is
  // at most half the picture: the blocks (twice for a picture turned upright), that half in the
  // three pictures a text stamp holds with the blocks coded again for it, and the coded copy
  // beside the file's own bytes. 0 for other files.
  std::uint64_t InPlace = 0;
};

// The cost of loading the file at `path`, from codec::ReadImageHeader. All zero when the header
// cannot be read: the load then fails before it takes memory.
LoadCost EstimateLoadCost(const char* path);
