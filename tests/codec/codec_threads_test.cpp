// The library-backed codecs on several threads at once: each thread encodes and decodes its own
// pictures in every format, so any state shared between calls would show as a wrong result.
#include <atomic>
#include <thread>

#include "codec/codeclibs_support.h"

namespace codeclibs_test {
namespace {

using namespace codec;

TEST(CodecLibsThreads, JpegPngGifTiffWebpRunConcurrently) {
  struct Format {
    Encoder encode;
    Decoder decode;
    bool lossless;
  };
  const Format formats[] = {{EncodeJpeg, DecodeJpeg, false}, {EncodePng, DecodePng, true},
                            {EncodeGif, DecodeGif, false},   {EncodeTiff, DecodeTiff, true},
                            {EncodeWebp, DecodeWebp, false}};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&, t] {
      for (int round = 0; round < 4; ++round) {
        const auto source = Gradient(40 + t, 30 + round, kPixelFormat24bppRGB);
        for (const Format& format : formats) {
          Status status;
          Bytes file = EncodeToMemory(format.encode, *source, nullptr, &status);
          std::unique_ptr<Bitmap> back;
          if (status != Status::Ok || format.decode(file.data(), file.size(), &back) != Status::Ok ||
              back->Width() != source->Width() || back->Height() != source->Height() ||
              (format.lossless ? !SamePixels(*source, *back) : ColourError(*source, *back).mean > 6.0)) {
            ++failures;
          }
          // A damaged copy must fail (or decode) without disturbing the other threads.
          file.resize(file.size() / 2);
          format.decode(file.data(), file.size(), &back);
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures.load(), 0);
}

}  // namespace
}  // namespace codeclibs_test
