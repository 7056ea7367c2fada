// ProbePng against DecodePng on image data damaged in every way libpng tells apart: each case a
// file built here from rows, a zlib stream and IDAT chunks of chosen sizes, then cut short at
// a sweep of lengths; the check must give the decoder's status every time.
#include <zlib.h>

#include <functional>

#include "codec/codeclibs_support.h"

namespace codeclibs_test {
namespace {

using namespace codec;

void Put32(Bytes* out, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out->push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes* out, const char* type, const std::uint8_t* data, std::size_t size, bool good_crc = true) {
  Put32(out, static_cast<std::uint32_t>(size));
  const std::size_t start = out->size();
  out->insert(out->end(), type, type + 4);
  out->insert(out->end(), data, data + size);
  const uLong crc = crc32(0, out->data() + start, static_cast<uInt>(size + 4));
  Put32(out, static_cast<std::uint32_t>(good_crc ? crc : crc ^ 1));
}

struct Picture {
  std::uint32_t width, height;
  int depth, colour_type;  // colour type 0 grey or 2 RGB
  bool interlaced;
};

// The stored rows of `p` (filter type first), pass by pass when interlaced; the filter types
// cycle through 0-4, the samples are pseudo-random.
Bytes StoredRows(const Picture& p) {
  struct Pass { std::uint32_t x0, dx, y0, dy; };
  const std::vector<Pass> passes = p.interlaced
      ? std::vector<Pass>{{0, 8, 0, 8}, {4, 8, 0, 8}, {0, 4, 4, 8}, {2, 4, 0, 4}, {0, 2, 2, 4}, {1, 2, 0, 2}, {0, 1, 1, 2}}
      : std::vector<Pass>{{0, 1, 0, 1}};
  const unsigned bits = static_cast<unsigned>(p.depth) * (p.colour_type == 2 ? 3 : 1);
  Bytes rows;
  std::uint32_t seed = 99;
  for (const Pass& pass : passes) {
    if (p.width <= pass.x0 || p.height <= pass.y0) continue;
    const std::uint32_t w = (p.width - pass.x0 + pass.dx - 1) / pass.dx;
    const std::uint32_t h = (p.height - pass.y0 + pass.dy - 1) / pass.dy;
    for (std::uint32_t y = 0; y < h; ++y) {
      rows.push_back(static_cast<std::uint8_t>(rows.size() % 5));
      for (std::size_t i = 0; i < (w * bits + 7) / 8; ++i) {
        seed = seed * 1103515245u + 12345u;
        rows.push_back(static_cast<std::uint8_t>(seed >> 16));
      }
    }
  }
  return rows;
}

// `rows` deflated as one zlib stream; `finish` false ends it on a sync flush instead, without
// its last block and Adler-32.
Bytes Deflated(const Bytes& rows, bool finish = true) {
  Bytes out(compressBound(static_cast<uLong>(rows.size())) + 64);
  z_stream z{};
  deflateInit(&z, 6);
  z.next_in = const_cast<Bytef*>(rows.data());
  z.avail_in = static_cast<uInt>(rows.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, finish ? Z_FINISH : Z_SYNC_FLUSH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// What the decoder answers for the whole file of a case, so that each case is known to reach the
// branch it names; the cuts of the file may answer either way.
enum class Whole { kDecodes, kFails, kEither };

struct Damage {
  const char* name;
  Whole whole;
  std::function<Bytes(const Picture&)> stream;  // the image data
  std::size_t chunk_bytes;                      // the IDAT chunks it is cut into
  // Changes to the file after the chunks are made: the index of an IDAT chunk whose CRC is
  // wrong (-1 none, -2 the last), a tEXt chunk after IDAT chunk `text_after` (-1 none), empty IDAT chunks
  // between all the others.
  int bad_crc = -1;
  int text_after = -1;
  bool empty_chunks = false;
};

Bytes BuildFile(const Picture& p, const Damage& d) {
  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  Put32(&header, p.width);
  Put32(&header, p.height);
  header.insert(header.end(), {static_cast<std::uint8_t>(p.depth), static_cast<std::uint8_t>(p.colour_type), 0, 0,
                               static_cast<std::uint8_t>(p.interlaced ? 1 : 0)});
  PutChunk(&file, "IHDR", header.data(), header.size());
  const Bytes stream = d.stream(p);
  int index = 0;
  for (std::size_t at = 0; at < stream.size(); at += d.chunk_bytes, ++index) {
    const std::size_t n = std::min(d.chunk_bytes, stream.size() - at);
    const bool last = at + n == stream.size();
    PutChunk(&file, "IDAT", stream.data() + at, n, index != d.bad_crc && !(last && d.bad_crc == -2));
    if (d.empty_chunks) PutChunk(&file, "IDAT", nullptr, 0);
    if (index == d.text_after) PutChunk(&file, "tEXt", reinterpret_cast<const std::uint8_t*>("a\0b"), 3);
  }
  PutChunk(&file, "IEND", nullptr, 0);
  return file;
}

Bytes Flipped(Bytes b, std::size_t at) {
  b[at] ^= 0x5A;
  return b;
}

TEST(PngCheck, AnswersAsTheDecoderOnDamagedImageData) {
  const auto rows = [](const Picture& p) { return Deflated(StoredRows(p)); };
  const std::vector<Damage> damages = {
      {"whole, one chunk", Whole::kDecodes, rows, 1u << 20},
      {"whole, chunks of 1 byte", Whole::kDecodes, rows, 1},
      {"whole, chunks of 8193 bytes", Whole::kDecodes, rows, 8193},
      {"empty chunks between", Whole::kDecodes, rows, 700, -1, -1, true},
      {"CRC damaged in the first chunk", Whole::kFails, rows, 700, 0},
      {"CRC damaged in the last chunk", Whole::kFails, rows, 700, -2},
      {"another chunk between", Whole::kEither, rows, 700, -1, 0},
      {"a filter type past Paeth", Whole::kFails,
       [](const Picture& p) { Bytes r = StoredRows(p); r[0] = 5; return Deflated(r); }, 700},
      {"the last row's filter type past Paeth", Whole::kFails,
       [](const Picture& p) {
         Bytes r = StoredRows(p);
         const unsigned bits = static_cast<unsigned>(p.depth) * (p.colour_type == 2 ? 3 : 1);
         r[r.size() - (p.width * bits + 7) / 8 - 1] = 9;
         return Deflated(r);
       }, 700},
      {"one row short", Whole::kFails, [](const Picture& p) { Bytes r = StoredRows(p); r.resize(r.size() - 3); return Deflated(r); }, 700},
      {"more data than rows", Whole::kDecodes,
       [](const Picture& p) { Bytes r = StoredRows(p); r.resize(r.size() + 5000, 1); return Deflated(r); }, 700},
      {"stream without its end", Whole::kFails, [](const Picture& p) { return Deflated(StoredRows(p), false); }, 700},
      {"stream without its end, one chunk", Whole::kFails, [](const Picture& p) { return Deflated(StoredRows(p), false); }, 1u << 20},
      {"Adler-32 damaged", Whole::kFails, [](const Picture& p) { Bytes s = Deflated(StoredRows(p)); s.back() ^= 1; return s; }, 700},
      {"Adler-32 missing", Whole::kFails, [](const Picture& p) { Bytes s = Deflated(StoredRows(p)); s.resize(s.size() - 4); return s; }, 700},
      {"bytes after the stream", Whole::kDecodes,
       [](const Picture& p) { Bytes s = Deflated(StoredRows(p)); s.insert(s.end(), 40, 0xAB); return s; }, 700},
      {"deflate data damaged", Whole::kFails,
       [](const Picture& p) { const Bytes s = Deflated(StoredRows(p)); return Flipped(s, s.size() / 3); }, 700},
      {"window past 32 KiB", Whole::kFails, [](const Picture& p) { Bytes s = Deflated(StoredRows(p)); s[0] = 0x88; s[1] = 0x1C; return s; }, 700},
      {"preset dictionary asked for", Whole::kFails,
       [](const Picture& p) { Bytes s = Deflated(StoredRows(p)); s[1] = 0xBB; return s; }, 700},
  };
  constexpr Picture kPictures[] = {{61, 37, 8, 2, false}, {61, 37, 8, 2, true}, {13, 9, 1, 0, true}, {3, 2, 16, 0, true}};
  for (const Picture& p : kPictures) {
    for (const Damage& d : damages) {
      const Bytes whole = BuildFile(p, d);
      // The whole file, then cut at a sweep of lengths through the image data.
      const std::size_t step = std::max<std::size_t>(1, whole.size() / 61);
      for (std::size_t length = whole.size() + step; length > 33;) {
        length = length > step ? length - step : 0;
        if (length < 33) break;
        const std::size_t cut = std::min(length, whole.size());
        SCOPED_TRACE(testing::Message() << p.width << "x" << p.height << "x" << p.depth << (p.interlaced ? " Adam7, " : ", ")
                                        << d.name << ", cut to " << cut << " of " << whole.size());
        std::unique_ptr<Bitmap> bitmap;
        const Status decoded = DecodePng(whole.data(), cut, &bitmap);
        if (cut == whole.size() && d.whole != Whole::kEither) {
          EXPECT_EQ(decoded == Status::Ok, d.whole == Whole::kDecodes) << StatusName(decoded);
        }
        ASSERT_EQ(ProbePng(whole.data(), cut), decoded);
      }
    }
  }
}

}  // namespace
}  // namespace codeclibs_test
