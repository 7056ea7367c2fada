// Helpers for the tests of the library-backed decoders and encoders: encoding into memory,
// pixel comparison, generated pictures and metadata blocks, and a unique temporary folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/corpus.h"

#include "platform/codec/codec.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/pixel_convert.h"

#define EXPECT_STATUS(expected, expr)                                                        \
  do {                                                                                       \
    const ::codec::Status got_ = (expr);                                                     \
    EXPECT_EQ(got_, expected) << #expr << " gave " << ::codec::StatusName(got_);             \
  } while (0)
#define ASSERT_STATUS_OK(expr)                                                               \
  do {                                                                                       \
    const ::codec::Status got_ = (expr);                                                     \
    ASSERT_EQ(got_, ::codec::Status::Ok) << #expr << " gave " << ::codec::StatusName(got_);  \
  } while (0)

namespace codeclibs_test {

using Bytes = std::vector<std::uint8_t>;
using Encoder = codec::Status (*)(const codec::Bitmap&, const codec::EncoderParameters*, std::FILE*);
using Decoder = codec::Status (*)(const std::uint8_t*, std::size_t, std::unique_ptr<codec::Bitmap>*);

inline std::string CorpusPath(const std::string& relative) { return pictora_test::CorpusDir() + "/" + relative; }

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs `encode` into a memory stream; the status goes to *status.
inline Bytes EncodeToMemory(Encoder encode, const codec::Bitmap& bitmap, const codec::EncoderParameters* parameters,
                            codec::Status* status) {
  char* buffer = nullptr;
  std::size_t size = 0;
  std::FILE* file = open_memstream(&buffer, &size);
  *status = encode(bitmap, parameters, file);
  std::fclose(file);
  Bytes bytes(buffer, buffer + size);
  std::free(buffer);
  return bytes;
}

inline std::unique_ptr<codec::Bitmap> NewBitmap(int width, int height, codec::PixelFormat format) {
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(codec::Bitmap::Create(width, height, format, &bitmap), codec::Status::Ok);
  return bitmap;
}

// Fills every byte of every row's pixels from `byte(x_byte, y)`.
inline void FillBytes(codec::Bitmap& bitmap, const std::function<std::uint8_t(std::size_t, int)>& byte) {
  const std::size_t row = codec::RowBytes(static_cast<std::uint32_t>(bitmap.Width()), bitmap.Format());
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (std::size_t i = 0; i < row; ++i) bitmap.Row(y)[i] = byte(i, y);
  }
}

// A smooth colour gradient with a soft diagonal, the kind of content lossy coders keep well.
inline std::unique_ptr<codec::Bitmap> Gradient(int width, int height, codec::PixelFormat format) {
  auto bitmap = NewBitmap(width, height, format);
  const int n = codec::GetPixelFormatSize(format) / 8;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = bitmap->Row(y) + static_cast<std::size_t>(x) * n;
      p[0] = static_cast<std::uint8_t>(255 * x / (width - 1));              // blue
      p[1] = static_cast<std::uint8_t>(255 * y / (height - 1));             // green
      p[2] = static_cast<std::uint8_t>(128 + 100 * (x - y) / (width + height));  // red
      if (n == 4) p[3] = static_cast<std::uint8_t>(255 - 200 * x / (width - 1));
    }
  }
  return bitmap;
}

// Every pixel as straight ARGB, through the codec layer's own reading.
inline std::vector<std::uint32_t> Argb(const codec::Bitmap& bitmap) {
  std::vector<std::uint32_t> out(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
  for (int y = 0; y < bitmap.Height(); ++y) {
    codec::ReadRowArgb(bitmap, y, 0, bitmap.Width(), out.data() + static_cast<std::size_t>(y) * bitmap.Width());
  }
  return out;
}

// Same size, format and pixel bytes (the bytes that hold pixels; row padding is not compared).
inline ::testing::AssertionResult SamePixels(const codec::Bitmap& a, const codec::Bitmap& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return ::testing::AssertionFailure() << "sizes differ";
  if (a.Format() != b.Format()) {
    return ::testing::AssertionFailure() << std::hex << "formats 0x" << a.Format() << " and 0x" << b.Format();
  }
  // Bits past the last pixel of a packed row are not pixels.
  const std::uint64_t bits = static_cast<std::uint64_t>(a.Width()) * codec::GetPixelFormatSize(a.Format());
  const std::size_t whole = static_cast<std::size_t>(bits / 8);
  const std::uint8_t tail_mask = static_cast<std::uint8_t>(0xFF00u >> (bits % 8));
  for (int y = 0; y < a.Height(); ++y) {
    const bool tail_differs = bits % 8 != 0 && ((a.Row(y)[whole] ^ b.Row(y)[whole]) & tail_mask) != 0;
    if (std::memcmp(a.Row(y), b.Row(y), whole) != 0 || tail_differs) {
      return ::testing::AssertionFailure() << "row " << y << " differs";
    }
  }
  return ::testing::AssertionSuccess();
}

struct ErrorStats {
  double mean = 0;
  int max = 0;
};

// Colour error between two pictures of one size, over the R, G and B channels.
inline ErrorStats ColourError(const codec::Bitmap& a, const codec::Bitmap& b) {
  const auto pa = Argb(a), pb = Argb(b);
  ErrorStats stats;
  double sum = 0;
  for (std::size_t i = 0; i < pa.size() && i < pb.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int d = std::abs(int((pa[i] >> shift) & 0xFF) - int((pb[i] >> shift) & 0xFF));
      sum += d;
      stats.max = std::max(stats.max, d);
    }
  }
  stats.mean = sum / (3.0 * static_cast<double>(pa.size()));
  return stats;
}

// An ICC profile that libpng's checks accept: a v2.1 RGB display profile header, no tags, padded
// with a byte pattern to `size` bytes (at least 132).
inline Bytes TestIccProfile(std::size_t size) {
  Bytes icc(size, 0);
  for (std::size_t i = 132; i < size; ++i) icc[i] = static_cast<std::uint8_t>(i * 7 + 3);
  auto be32 = [&icc](std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) icc[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
  };
  be32(0, static_cast<std::uint32_t>(size));
  be32(8, 0x02100000);
  std::memcpy(&icc[12], "mntrRGB XYZ ", 12);
  std::memcpy(&icc[36], "acsp", 4);
  be32(68, 0x0000F6D6);  // D50 illuminant
  be32(72, 0x00010000);
  be32(76, 0x0000D32D);
  be32(128, 0);          // tag count
  return icc;
}

// A little-endian EXIF block: IFD0 with the orientation and an ASCII "Make" stored out of line.
inline Bytes TestExif(int orientation) {
  Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0,
                2, 0,
                0x12, 0x01, 3, 0, 1, 0, 0, 0, static_cast<std::uint8_t>(orientation), 0, 0, 0,
                0x0F, 0x01, 2, 0, 8, 0, 0, 0, 38, 0, 0, 0,
                0, 0, 0, 0};
  for (char c : std::string("Pictora")) exif.push_back(static_cast<std::uint8_t>(c));
  exif.push_back(0);
  return exif;
}

inline Bytes TestXmp() {
  const std::string xmp =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">"
      "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></x:xmpmeta><?xpacket end=\"w\"?>";
  return Bytes(xmp.begin(), xmp.end());
}

inline void AttachMetadata(codec::Bitmap& bitmap, std::size_t icc_size) {
  bitmap.Metadata().icc = TestIccProfile(icc_size);
  bitmap.Metadata().exif = TestExif(6);
  bitmap.Metadata().xmp = TestXmp();
}

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "codeclibs-XXXXXX").string();
    path_ = mkdtemp(pattern.data()) ? pattern : std::string();
  }
  ~TempDir() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Decodes every prefix of `file` at `step`-byte intervals: each must fail with a status or give
// a whole picture of the file's size; nothing may crash or hang.
inline void ExpectTruncationsSafe(Decoder decode, const Bytes& file, std::size_t step) {
  std::unique_ptr<codec::Bitmap> full;
  ASSERT_STATUS_OK(decode(file.data(), file.size(), &full));
  for (std::size_t size = 0; size < file.size(); size += step) {
    SCOPED_TRACE("prefix of " + std::to_string(size) + " bytes");
    std::unique_ptr<codec::Bitmap> part;
    Bytes prefix(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    if (decode(prefix.data(), prefix.size(), &part) == codec::Status::Ok) {
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(part->Width(), full->Width());
      EXPECT_EQ(part->Height(), full->Height());
    } else {
      EXPECT_EQ(part, nullptr);
    }
  }
}

}  // namespace codeclibs_test
