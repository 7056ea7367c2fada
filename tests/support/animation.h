// Animations for the tests: a codec bitmap with further frames made from straight-ARGB pixels,
// every frame of a decoded one read back as straight ARGB, and files of many one-pixel frames on
// a large canvas, the shape of a frame bomb.
#pragma once

#include <webp/encode.h>
#include <webp/mux.h>

#include <cstdint>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/codec/pixel_convert.h"

namespace pictora_test {

// One frame: width * height pixels 0xAARRGGBB, row after row.
using FramePixels = std::vector<std::uint32_t>;

// An animation of width x height 32-bit ARGB frames with these delays (milliseconds) and loop
// count (plays; 0 without end). `lossy` says whether the frames come from a lossy coding.
inline std::unique_ptr<codec::Bitmap> MakeAnimation(int width, int height, const std::vector<FramePixels>& frames,
                                                    const std::vector<int>& delays_ms, int loop_count,
                                                    bool lossy = false) {
  std::vector<std::unique_ptr<codec::Bitmap>> bitmaps;
  for (const FramePixels& pixels : frames) {
    std::unique_ptr<codec::Bitmap> bitmap;
    if (codec::Bitmap::Create(width, height, codec::kPixelFormat32bppARGB, &bitmap) != codec::Status::Ok) return nullptr;
    for (int y = 0; y < height; ++y)
      codec::WriteRowArgb(pixels.data() + static_cast<std::size_t>(y) * width, width, codec::kPixelFormat32bppARGB,
                          bitmap->Row(y));
    bitmaps.push_back(std::move(bitmap));
  }
  if (bitmaps.empty()) return nullptr;
  std::unique_ptr<codec::Bitmap> first = std::move(bitmaps.front());
  bitmaps.erase(bitmaps.begin());
  first->Frames() = std::move(bitmaps);
  first->Metadata().frame_delays_ms = delays_ms;
  first->Metadata().loop_count = loop_count;
  first->Metadata().lossy = lossy;
  return first;
}

// Every frame of `first` (itself, then its Frames()) as straight ARGB.
inline std::vector<FramePixels> FramesOf(const codec::Bitmap& first) {
  std::vector<FramePixels> frames;
  for (std::size_t k = 0; k <= first.Frames().size(); ++k) {
    const codec::Bitmap& frame = k == 0 ? first : *first.Frames()[k - 1];
    FramePixels pixels(static_cast<std::size_t>(frame.Width()) * frame.Height());
    for (int y = 0; y < frame.Height(); ++y)
      codec::ReadRowArgb(frame, y, 0, frame.Width(), pixels.data() + static_cast<std::size_t>(y) * frame.Width());
    frames.push_back(std::move(pixels));
  }
  return frames;
}

// A pixel as GIF can show it: transparent (0) below alpha 128, opaque otherwise.
inline std::uint32_t AsGifShows(std::uint32_t argb) { return (argb >> 24) < 128 ? 0 : argb | 0xFF000000u; }

// A GIF of `frames` one-pixel frames (index 1 of a two-colour map) on a width x height screen,
// looping without end, written byte by byte.
inline std::vector<std::uint8_t> GifOfTinyFrames(unsigned width, unsigned height, int frames) {
  std::vector<std::uint8_t> out = {'G', 'I', 'F', '8', '9', 'a', static_cast<std::uint8_t>(width),
                                   static_cast<std::uint8_t>(width >> 8), static_cast<std::uint8_t>(height),
                                   static_cast<std::uint8_t>(height >> 8), 0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF};
  const std::uint8_t loop[] = {0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 0, 0, 0};
  out.insert(out.end(), std::begin(loop), std::end(loop));
  // A control block of 1/100 s, then the frame at (0, 0): clear code, index 1, end code.
  const std::uint8_t frame[] = {0x21, 0xF9, 4, 0x04, 1, 0, 0, 0, 0x2C, 0, 0, 0, 0, 1, 0, 1, 0, 0, 2, 2, 0x4C, 0x01, 0};
  for (int n = 0; n < frames; ++n) out.insert(out.end(), std::begin(frame), std::end(frame));
  out.push_back(0x3B);
  return out;
}

// An animated WebP of `frames` one-pixel lossless frames on a width x height canvas, assembled
// with libwebpmux.
inline std::vector<std::uint8_t> WebpOfTinyFrames(int width, int height, int frames) {
  const std::uint8_t pixel[4] = {0, 0, 255, 255};
  std::uint8_t* coded = nullptr;
  const std::size_t coded_size = WebPEncodeLosslessBGRA(pixel, 1, 1, 4, &coded);
  WebPMux* mux = WebPMuxNew();
  for (int n = 0; n < frames; ++n) {
    WebPMuxFrameInfo frame{};
    frame.bitstream = {coded, coded_size};
    frame.id = WEBP_CHUNK_ANMF;
    frame.duration = 10;
    WebPMuxPushFrame(mux, &frame, 1);
  }
  WebPMuxSetCanvasSize(mux, width, height);
  const WebPMuxAnimParams params = {0, 0};
  WebPMuxSetAnimationParams(mux, &params);
  WebPData assembled{nullptr, 0};
  WebPMuxAssemble(mux, &assembled);
  std::vector<std::uint8_t> file(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  WebPFree(coded);
  return file;
}

}  // namespace pictora_test
