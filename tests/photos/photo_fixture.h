// Generated camera-style metadata for the photograph tests: an EXIF block with orientation,
// camera make and model, dates, pixel dimensions and an IFD1 thumbnail; a small valid Display P3
// ICC profile; an XMP packet naming an orientation; photographs written with the codec's
// encoders or libtiff; and a fixture with a unique temporary folder.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/codec_ids.h"

namespace photos_test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr char kMake[] = "PictoraCam";
inline constexpr char kModel[] = "PC-1 Mark II";
inline constexpr char kDateTime[] = "2026:12:18 10:11:12";
inline constexpr char kDateTimeOriginal[] = "2026:12:17 09:08:07";

// Big- or little-endian writes into a byte vector.
struct Writer {
  bool big_endian = false;
  Bytes* out;
  void Put16(std::size_t at, std::uint32_t v) const {
    (*out)[at + (big_endian ? 1 : 0)] = static_cast<std::uint8_t>(v);
    (*out)[at + (big_endian ? 0 : 1)] = static_cast<std::uint8_t>(v >> 8);
  }
  void Put32(std::size_t at, std::uint32_t v) const {
    for (int i = 0; i < 4; ++i) (*out)[at + (big_endian ? 3 - i : i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
};

struct ExifRecipe {
  int orientation = 1;
  bool big_endian = false;
  bool thumbnail = true;
  std::uint32_t width = 0, height = 0;  // PixelX/YDimension; left out when 0
};

// An EXIF block and where its interesting bytes lie.
struct ExifBlock {
  Bytes bytes;
  std::size_t orientation_at = 0;  // the orientation entry's value
  std::size_t link_at = 0;         // IFD0's next-IFD offset (IFD1, the thumbnail)
  std::size_t ifd1_at = 0;         // where IFD1 and the thumbnail begin; the block ends after them
  std::size_t pixel_x_at = 0, pixel_y_at = 0;  // the PixelX/YDimension entries' values

  // The block as it should look for the picture turned upright: orientation 1, no thumbnail,
  // pixel dimensions exchanged when the sides were.
  Bytes Upright(bool sides_exchanged) const {
    Bytes b = bytes;
    Writer w{big_endian(), &b};
    w.Put16(orientation_at, 1);
    if (ifd1_at != 0) {
      w.Put32(link_at, 0);
      b.resize(ifd1_at);
    }
    if (sides_exchanged && pixel_x_at != 0) {
      for (int i = 0; i < 4; ++i) std::swap(b[pixel_x_at + i], b[pixel_y_at + i]);
    }
    return b;
  }
  bool big_endian() const { return bytes[0] == 'M'; }
};

// One IFD entry to lay out; values longer than 4 bytes go out of line.
struct Entry {
  std::uint16_t tag, type;
  std::uint32_t count;
  Bytes value;  // already in the block's byte order
};

inline ExifBlock MakeExif(const ExifRecipe& recipe) {
  ExifBlock block;
  Bytes& b = block.bytes;
  const Writer w{recipe.big_endian, &b};
  auto ascii = [](std::uint16_t tag, const char* text) {
    return Entry{tag, 2, static_cast<std::uint32_t>(std::strlen(text) + 1), Bytes(text, text + std::strlen(text) + 1)};
  };
  auto number = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t v) {
    Bytes value(4, 0);
    Writer vw{recipe.big_endian, &value};
    if (type == 3) vw.Put16(0, v); else vw.Put32(0, v);
    return Entry{tag, type, 1, value};
  };
  std::vector<Entry> ifd0 = {ascii(0x010F, kMake), ascii(0x0110, kModel),
                             number(0x0112, 3, static_cast<std::uint32_t>(recipe.orientation)),
                             ascii(0x0132, kDateTime), number(0x8769, 4, 0)};
  std::vector<Entry> exif = {ascii(0x9003, kDateTimeOriginal)};
  if (recipe.width != 0) {
    exif.push_back(number(0xA002, 4, recipe.width));
    exif.push_back(number(0xA003, 4, recipe.height));
  }
  const Bytes thumbnail = {0xFF, 0xD8, 0xFF, 0xDB, 1, 2, 3, 4, 5, 6, 7, 8, 0xFF, 0xD9};
  std::vector<Entry> ifd1 = {number(0x0103, 3, 6), number(0x0201, 4, 0),
                             number(0x0202, 4, static_cast<std::uint32_t>(thumbnail.size()))};

  auto extent = [](const std::vector<Entry>& entries) {
    std::size_t n = 2 + 12 * entries.size() + 4;
    for (const Entry& e : entries) n += e.value.size() > 4 ? (e.value.size() + 1) & ~std::size_t{1} : 0;
    return n;
  };
  const std::size_t ifd0_at = 8, exif_at = ifd0_at + extent(ifd0);
  const std::size_t ifd1_at = exif_at + extent(exif), thumb_at = ifd1_at + extent(ifd1);
  ifd0[4] = number(0x8769, 4, static_cast<std::uint32_t>(exif_at));
  ifd1[1] = number(0x0201, 4, static_cast<std::uint32_t>(thumb_at));
  b.assign(recipe.thumbnail ? thumb_at + thumbnail.size() : ifd1_at, 0);
  b[0] = b[1] = recipe.big_endian ? 'M' : 'I';
  w.Put16(2, 42);
  w.Put32(4, ifd0_at);
  // Lays one IFD out at `at`, its long values right behind it; gives the next-IFD link's offset
  // and records where `tag`'s inline value went.
  auto lay = [&](std::size_t at, const std::vector<Entry>& entries) {
    w.Put16(at, static_cast<std::uint16_t>(entries.size()));
    std::size_t data = at + 2 + 12 * entries.size() + 4;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      const std::size_t entry = at + 2 + 12 * i;
      w.Put16(entry, e.tag);
      w.Put16(entry + 2, e.type);
      w.Put32(entry + 4, e.count);
      if (e.value.size() > 4) {
        w.Put32(entry + 8, static_cast<std::uint32_t>(data));
        std::copy(e.value.begin(), e.value.end(), b.begin() + static_cast<std::ptrdiff_t>(data));
        data += (e.value.size() + 1) & ~std::size_t{1};
      } else {
        std::copy(e.value.begin(), e.value.end(), b.begin() + static_cast<std::ptrdiff_t>(entry + 8));
        if (e.tag == 0x0112) block.orientation_at = entry + 8;
        if (e.tag == 0xA002) block.pixel_x_at = entry + 8;
        if (e.tag == 0xA003) block.pixel_y_at = entry + 8;
      }
    }
    return at + 2 + 12 * entries.size();
  };
  block.link_at = lay(ifd0_at, ifd0);
  lay(exif_at, exif);
  if (recipe.thumbnail) {
    w.Put32(block.link_at, static_cast<std::uint32_t>(ifd1_at));
    lay(ifd1_at, ifd1);
    std::copy(thumbnail.begin(), thumbnail.end(), b.begin() + static_cast<std::ptrdiff_t>(thumb_at));
    block.ifd1_at = ifd1_at;
  }
  return block;
}

// A small, valid ICC v4 display profile for Display P3: header, description and copyright,
// D50 white point, the P3 primaries adapted to D50, and the sRGB tone curve shared by the three
// channels.
inline Bytes DisplayP3Profile() {
  Bytes p(128, 0);
  auto be32 = [](Bytes& b, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<std::uint8_t>(v >> s));
  };
  auto sig = [](const char* s) {
    return std::uint32_t(std::uint8_t(s[0])) << 24 | std::uint32_t(std::uint8_t(s[1])) << 16 |
           std::uint32_t(std::uint8_t(s[2])) << 8 | std::uint8_t(s[3]);
  };
  auto fixed = [](double v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(v * 65536.0 + (v < 0 ? -0.5 : 0.5))); };
  auto xyz = [&](double x, double y, double z) {
    Bytes t;
    be32(t, sig("XYZ ")); be32(t, 0); be32(t, fixed(x)); be32(t, fixed(y)); be32(t, fixed(z));
    return t;
  };
  auto mluc = [&](const char* text) {
    Bytes t;
    const std::size_t n = std::strlen(text);
    be32(t, sig("mluc")); be32(t, 0); be32(t, 1); be32(t, 12);
    t.push_back('e'); t.push_back('n'); t.push_back('U'); t.push_back('S');
    be32(t, static_cast<std::uint32_t>(2 * n)); be32(t, 28);
    for (std::size_t i = 0; i < n; ++i) { t.push_back(0); t.push_back(static_cast<std::uint8_t>(text[i])); }
    return t;
  };
  Bytes trc;  // parametric curve type 3: the sRGB curve
  be32(trc, sig("para")); be32(trc, 0);
  trc.push_back(0); trc.push_back(3); trc.push_back(0); trc.push_back(0);
  for (double v : {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045}) be32(trc, fixed(v));

  const std::vector<std::pair<const char*, Bytes>> tags = {
      {"desc", mluc("Display P3")}, {"cprt", mluc("No copyright")}, {"wtpt", xyz(0.9642, 1.0, 0.8249)},
      {"rXYZ", xyz(0.515121, 0.241196, -0.001053)}, {"gXYZ", xyz(0.291977, 0.692245, 0.041885)},
      {"bXYZ", xyz(0.157104, 0.066574, 0.784073)}, {"rTRC", trc}};
  const std::vector<const char*> shared = {"gTRC", "bTRC"};  // point at rTRC's data
  Bytes table;
  be32(table, static_cast<std::uint32_t>(tags.size() + shared.size()));
  Bytes data;
  std::size_t at = 128 + 4 + 12 * (tags.size() + shared.size());
  std::uint32_t trc_at = 0, trc_size = 0;
  for (const auto& [name, body] : tags) {
    be32(table, sig(name)); be32(table, static_cast<std::uint32_t>(at)); be32(table, static_cast<std::uint32_t>(body.size()));
    if (std::strcmp(name, "rTRC") == 0) trc_at = static_cast<std::uint32_t>(at), trc_size = static_cast<std::uint32_t>(body.size());
    data.insert(data.end(), body.begin(), body.end());
    at += body.size();
    while (at % 4 != 0) data.push_back(0), ++at;
  }
  for (const char* name : shared) { be32(table, sig(name)); be32(table, trc_at); be32(table, trc_size); }
  p.insert(p.end(), table.begin(), table.end());
  p.insert(p.end(), data.begin(), data.end());

  Bytes header;
  be32(header, static_cast<std::uint32_t>(p.size()));
  be32(header, 0);                 // preferred CMM
  be32(header, 0x04300000);        // version 4.3
  be32(header, sig("mntr"));
  be32(header, sig("RGB "));
  be32(header, sig("XYZ "));
  for (std::uint32_t v : {2026u << 16 | 12u, 18u << 16 | 10u, 0u}) be32(header, v);  // date and time
  be32(header, sig("acsp"));
  std::copy(header.begin(), header.end(), p.begin());
  Bytes illuminant;
  be32(illuminant, fixed(0.9642)); be32(illuminant, fixed(1.0)); be32(illuminant, fixed(0.8249));
  std::copy(illuminant.begin(), illuminant.end(), p.begin() + 68);
  return p;
}

// An XMP packet whose tiff:Orientation is `orientation` (as an attribute, the way cameras and
// editors write it).
inline Bytes XmpPacket(int orientation) {
  const std::string packet =
      "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
      "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
      "<rdf:Description rdf:about=\"\" xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\" "
      "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" tiff:Orientation=\"" + std::to_string(orientation) +
      "\" xmp:CreatorTool=\"Pictora photo test\"/></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>";
  return Bytes(packet.begin(), packet.end());
}

// A 24-bit picture of one colour (0xRRGGBB), or a soft gradient when `colour` is negative.
inline std::unique_ptr<codec::Bitmap> Picture(int width, int height, long colour) {
  std::unique_ptr<codec::Bitmap> b;
  if (codec::Bitmap::Create(width, height, codec::kPixelFormat24bppRGB, &b) != codec::Status::Ok) return nullptr;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = b->Row(y) + 3 * x;
      if (colour >= 0) {
        p[0] = static_cast<std::uint8_t>(colour), p[1] = static_cast<std::uint8_t>(colour >> 8);
        p[2] = static_cast<std::uint8_t>(colour >> 16);
      } else {
        p[0] = static_cast<std::uint8_t>(40 + x * 3), p[1] = static_cast<std::uint8_t>(60 + y * 2);
        p[2] = static_cast<std::uint8_t>(200 - x - y);
      }
    }
  }
  return b;
}

// Writes `picture` with `metadata` through the codec's encoder `clsid` at `quality` (-1: default).
inline bool WritePhoto(const std::string& path, codec::Bitmap& picture, const codec::ImageMetadata& metadata,
                       const codec::Guid& clsid, int quality = -1) {
  picture.Metadata() = metadata;
  codec::EncoderParameters parameters;
  parameters.quality = quality;
  return codec::SaveImageToFile(picture, path.c_str(), clsid, &parameters) == codec::Status::Ok;
}

// What a TIFF source written by libtiff carries besides its pixels.
struct TiffExtras {
  int orientation = 1;
  Bytes icc, xmp;
  bool camera = true;  // Make, Model and DateTime in IFD0
  bool tiled = false;  // LZW in 16x16 tiles, which the decoder reads through libtiff's RGBA reader
};

// Writes a 24-bit picture as an RGB TIFF with libtiff itself: uncompressed strips, or tiles.
inline bool WriteTiff(const std::string& path, const codec::Bitmap& rgb, const TiffExtras& extras) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (tif == nullptr) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(rgb.Width()));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(rgb.Height()));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(extras.orientation));
  if (extras.camera) {
    TIFFSetField(tif, TIFFTAG_MAKE, kMake);
    TIFFSetField(tif, TIFFTAG_MODEL, kModel);
    TIFFSetField(tif, TIFFTAG_DATETIME, kDateTime);
  }
  if (!extras.icc.empty()) {
    TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(extras.icc.size()), extras.icc.data());
  }
  if (!extras.xmp.empty()) {
    TIFFSetField(tif, TIFFTAG_XMLPACKET, static_cast<std::uint32_t>(extras.xmp.size()), extras.xmp.data());
  }
  bool ok = true;
  if (extras.tiled) {
    constexpr int kTile = 16;
    TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
    TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    std::vector<std::uint8_t> tile(kTile * kTile * 3);
    for (int ty = 0; ty < rgb.Height() && ok; ty += kTile) {
      for (int tx = 0; tx < rgb.Width() && ok; tx += kTile) {
        std::fill(tile.begin(), tile.end(), 0);
        for (int y = ty; y < std::min(rgb.Height(), ty + kTile); ++y) {
          for (int x = tx; x < std::min(rgb.Width(), tx + kTile); ++x) {
            for (int c = 0; c < 3; ++c) tile[((y - ty) * kTile + (x - tx)) * 3 + c] = rgb.Row(y)[3 * x + 2 - c];
          }
        }
        ok = TIFFWriteTile(tif, tile.data(), static_cast<std::uint32_t>(tx), static_cast<std::uint32_t>(ty), 0, 0) >= 0;
      }
    }
    TIFFClose(tif);
    return ok;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(rgb.Width()) * 3);
  for (int y = 0; y < rgb.Height() && ok; ++y) {
    for (int x = 0; x < rgb.Width(); ++x) {
      for (int c = 0; c < 3; ++c) row[3 * x + c] = rgb.Row(y)[3 * x + 2 - c];  // B, G, R to R, G, B
    }
    ok = TIFFWriteScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

// What a TIFF file says in its first IFD, read with libtiff itself.
struct TiffFacts {
  bool opened = false;
  int orientation = 0;
  std::string make, model, date, date_original;
  Bytes icc, xmp;
};

inline TiffFacts ReadTiffFacts(const std::string& path) {
  TiffFacts facts;
  TIFF* tif = TIFFOpen(path.c_str(), "r");
  if (tif == nullptr) return facts;
  facts.opened = true;
  std::uint16_t orientation = 0;
  if (TIFFGetField(tif, TIFFTAG_ORIENTATION, &orientation)) facts.orientation = orientation;
  auto text = [tif](std::uint32_t tag, std::string* out) {
    char* value = nullptr;
    if (TIFFGetField(tif, tag, &value) && value != nullptr) *out = value;
  };
  text(TIFFTAG_MAKE, &facts.make);
  text(TIFFTAG_MODEL, &facts.model);
  text(TIFFTAG_DATETIME, &facts.date);
  auto bytes = [tif](std::uint32_t tag, Bytes* out) {
    std::uint32_t count = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, tag, &count, &data) && data != nullptr) {
      out->assign(static_cast<std::uint8_t*>(data), static_cast<std::uint8_t*>(data) + count);
    }
  };
  bytes(TIFFTAG_ICCPROFILE, &facts.icc);
  bytes(TIFFTAG_XMLPACKET, &facts.xmp);
  toff_t exif = 0;
  if (TIFFGetField(tif, TIFFTAG_EXIFIFD, &exif) && exif != 0 && TIFFReadEXIFDirectory(tif, exif)) {
    text(EXIFTAG_DATETIMEORIGINAL, &facts.date_original);
  }
  TIFFClose(tif);
  return facts;
}

inline Bytes ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A unique temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pictora-photos-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace photos_test
