// The cheap look at a HEIF file's header that bounds what libheif and its codecs will allocate:
// libheif 1.15 takes an item's data at the length its location claims, a grid's or overlay's
// canvas at the size its description claims, and libde265 and dav1d a picture at the size their
// own headers claim, all before checking any of it against the file. Each of those sizes is read
// here first.
#include "platform/codec/heif_header.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <string_view>
#include <vector>

#include "platform/codec/bitmap.h"
#include "platform/codec/iso_box.h"

namespace codec {

namespace {

// The budget for every picture a file names: its planes at up to 8 bytes a pixel (16-bit
// samples, alpha, no subsampling), as libheif holds them while decoding.
bool PictureFits(std::uint64_t width, std::uint64_t height) {
  return FitsDecodeBudget(width, height, kPixelFormat64bppARGB);
}

// Reads bits from the most significant down, with the emulation-prevention bytes of an HEVC NAL
// unit (00 00 03) left out when `nal` is set. Reading past the end gives zeroes and sets `ended`.
class BitReader {
 public:
  BitReader(const std::uint8_t* data, std::size_t size, bool nal) : data_(data), size_(size), nal_(nal) {}
  std::uint64_t Bits(int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 1 | Bit();
    return v;
  }
  // An Exp-Golomb code (HEVC's ue(v)), at most 32 bits.
  std::uint64_t Golomb() {
    int zeros = 0;
    while (Bit() == 0 && !ended && zeros < 32) ++zeros;
    return (std::uint64_t{1} << zeros) - 1 + Bits(zeros);
  }
  // AV1's uvlc().
  std::uint64_t Uvlc() { return Golomb(); }
  bool ended = false;

 private:
  unsigned Bit() {
    if (bit_ == 0) {
      if (nal_ && at_ >= 2 && at_ < size_ && data_[at_] == 3 && data_[at_ - 1] == 0 && data_[at_ - 2] == 0) ++at_;
      if (at_ >= size_) {
        ended = true;
        return 0;
      }
      byte_ = data_[at_++];
      bit_ = 8;
    }
    --bit_;
    return (byte_ >> bit_) & 1u;
  }
  const std::uint8_t* data_;
  std::size_t size_;
  bool nal_;
  std::size_t at_ = 0;
  unsigned byte_ = 0;
  int bit_ = 0;
};

// An HEVC sequence parameter set (from its NAL header on): the picture size it declares.
bool HevcSpsFits(const std::uint8_t* nal, std::size_t size) {
  BitReader bits(nal, size, true);
  bits.Bits(16);  // NAL unit header
  bits.Bits(4);   // sps_video_parameter_set_id
  const int sub_layers = static_cast<int>(bits.Bits(3));
  bits.Bits(1);
  bits.Bits(96);  // general profile, tier and level
  std::vector<bool> profile(static_cast<std::size_t>(sub_layers)), level(static_cast<std::size_t>(sub_layers));
  for (int i = 0; i < sub_layers; ++i) profile[i] = bits.Bits(1), level[i] = bits.Bits(1);
  if (sub_layers > 0) bits.Bits(2 * (8 - sub_layers));
  for (int i = 0; i < sub_layers; ++i) bits.Bits((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
  bits.Golomb();  // sps_seq_parameter_set_id
  if (bits.Golomb() == 3) bits.Bits(1);  // chroma_format_idc 4:4:4: separate_colour_plane_flag
  const std::uint64_t width = bits.Golomb(), height = bits.Golomb();
  return bits.ended || PictureFits(width, height);  // a set too short to read is libde265's to refuse
}

// An AV1 sequence header OBU's payload: the largest frame it allows.
bool Av1SequenceFits(const std::uint8_t* payload, std::size_t size) {
  BitReader bits(payload, size, false);
  bits.Bits(3);  // seq_profile
  bits.Bits(1);  // still_picture
  if (bits.Bits(1)) {  // reduced_still_picture_header
    bits.Bits(5);
  } else {
    bool decoder_model = false;
    int delay_bits = 0;
    if (bits.Bits(1)) {  // timing_info_present_flag
      bits.Bits(64);
      if (bits.Bits(1)) bits.Uvlc();
      decoder_model = bits.Bits(1);
      if (decoder_model) {
        delay_bits = static_cast<int>(bits.Bits(5)) + 1;
        bits.Bits(32 + 5 + 5);
      }
    }
    const bool display_delay = bits.Bits(1);
    const int points = static_cast<int>(bits.Bits(5)) + 1;
    for (int i = 0; i < points; ++i) {
      bits.Bits(12);
      if (bits.Bits(5) > 7) bits.Bits(1);
      if (decoder_model && bits.Bits(1)) bits.Bits(2 * delay_bits + 1);
      if (display_delay && bits.Bits(1)) bits.Bits(4);
    }
  }
  const int width_bits = static_cast<int>(bits.Bits(4)) + 1, height_bits = static_cast<int>(bits.Bits(4)) + 1;
  const std::uint64_t width = bits.Bits(width_bits) + 1, height = bits.Bits(height_bits) + 1;
  return bits.ended || PictureFits(width, height);
}

// Every sequence header among AV1 OBUs (each with its size field, as HEIF stores them).
bool Av1ObusFit(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (at < size) {
    const int type = (data[at] >> 3) & 15;
    const bool extension = (data[at] >> 2) & 1, sized = (data[at] >> 1) & 1;
    at += 1 + (extension ? 1 : 0);
    if (!sized) return true;  // the rest is one OBU whose size the container gives
    std::uint64_t length = 0;
    for (int i = 0; i < 8 && at < size; ++i) {
      length |= std::uint64_t{data[at] & 0x7Fu} << (7 * i);
      if ((data[at++] & 0x80) == 0) break;
    }
    if (length > size - std::min(at, size)) return true;  // cut short: the decoder refuses it
    if (type == 1 && !Av1SequenceFits(data + at, static_cast<std::size_t>(length))) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// Every sequence parameter set among length-prefixed HEVC NAL units.
bool HevcNalsFit(const std::uint8_t* data, std::size_t size) {
  std::size_t at = 0;
  while (size - at >= 4) {
    const std::uint64_t length = BigEndian(data + at, 4);
    at += 4;
    if (length > size - at) return true;
    if (length >= 2 && ((data[at] >> 1) & 0x3F) == 33 && !HevcSpsFits(data + at, static_cast<std::size_t>(length))) return false;
    at += static_cast<std::size_t>(length);
  }
  return true;
}

// The parameter sets held in an hvcC box's arrays.
bool HvccFits(const std::uint8_t* body, std::size_t size) {
  if (size < 23) return true;
  std::size_t at = 23;
  const int arrays = body[22];
  for (int a = 0; a < arrays && size - at >= 3; ++a) {
    const std::size_t count = BigEndian(body + at + 1, 2);
    at += 3;
    for (std::size_t n = 0; n < count && size - at >= 2; ++n) {
      const std::size_t length = BigEndian(body + at, 2);
      at += 2;
      if (length > size - at) return true;
      if (length >= 2 && ((body[at] >> 1) & 0x3F) == 33 && !HevcSpsFits(body + at, length)) return false;
      at += length;
    }
  }
  return true;
}

struct Item {
  char type[4] = {};
  std::size_t data = 0, size = 0;  // the first extent, once its place is known
  bool located = false;
};

// iinf: every item's type.
void ReadItemTypes(const std::uint8_t* data, const IsoBox& iinf, std::map<std::uint32_t, Item>* items) {
  if (iinf.end - iinf.body < 6) return;
  const int version = data[iinf.body];
  std::size_t at = iinf.body + 4 + (version == 0 ? 2 : 4);
  IsoBox infe;
  while (ReadIsoBox(data, at, iinf.end, &infe)) {
    at = infe.end;
    if (!infe.Is("infe") || infe.end - infe.body < 4) continue;
    const int infe_version = data[infe.body];
    if (infe_version < 2) continue;
    const std::size_t id_bytes = infe_version == 2 ? 2 : 4;
    if (infe.end - infe.body < 4 + id_bytes + 2 + 4) continue;
    Item& item = (*items)[static_cast<std::uint32_t>(BigEndian(data + infe.body + 4, static_cast<int>(id_bytes)))];
    std::memcpy(item.type, data + infe.body + 4 + id_bytes + 2, 4);
  }
}

// iloc: every extent must lie in the file (or in idat); the first one of each item is noted.
bool ReadLocations(const std::uint8_t* data, std::size_t size, const IsoBox& iloc, const IsoBox* idat,
                   std::map<std::uint32_t, Item>* items) {
  const std::size_t end = iloc.end;
  std::size_t at = iloc.body;
  if (end - at < 6) return false;
  const int version = data[at];
  const int offset_size = data[at + 4] >> 4, length_size = data[at + 4] & 15, base_size = data[at + 5] >> 4;
  const int index_size = version >= 1 ? data[at + 5] & 15 : 0;
  for (int field : {offset_size, length_size, base_size, index_size}) {
    if (field != 0 && field != 4 && field != 8) return false;
  }
  at += 6;
  const int id_bytes = version < 2 ? 2 : 4;
  if (end - at < static_cast<std::size_t>(id_bytes)) return false;
  const std::uint64_t count = BigEndian(data + at, id_bytes);
  at += id_bytes;
  for (std::uint64_t i = 0; i < count; ++i) {
    const std::size_t fixed = id_bytes + (version >= 1 ? 2 : 0) + 2 + base_size + 2;
    if (end - at < fixed) return false;
    const auto id = static_cast<std::uint32_t>(BigEndian(data + at, id_bytes));
    at += id_bytes;
    const int method = version >= 1 ? data[at + 1] & 15 : 0;
    at += (version >= 1 ? 2 : 0) + 2;
    const std::uint64_t base = BigEndian(data + at, base_size);
    at += base_size;
    const std::uint64_t extents = BigEndian(data + at, 2);
    at += 2;
    if (method > 1) return false;  // item references as data: not written by phones or libheif
    // Where the bytes of this construction method live.
    const std::size_t room_begin = method == 1 ? (idat ? idat->body : 0) : 0;
    const std::size_t room = method == 1 ? (idat ? idat->end - idat->body : 0) : size;
    for (std::uint64_t e = 0; e < extents; ++e) {
      const std::size_t per = static_cast<std::size_t>(index_size + offset_size + length_size);
      if (end - at < per) return false;
      at += index_size;
      const std::uint64_t offset = base + BigEndian(data + at, offset_size);
      std::uint64_t length = BigEndian(data + at + offset_size, length_size);
      at += offset_size + length_size;
      if (offset > room || (length == 0 ? false : length > room - offset)) return false;
      if (length == 0) length = room - offset;  // to the end
      Item& item = (*items)[id];
      if (!item.located) {
        item.data = room_begin + static_cast<std::size_t>(offset);
        item.size = static_cast<std::size_t>(length);
        item.located = true;
      }
    }
  }
  return true;
}

// A grid's or an overlay's canvas as its item data describes it.
bool CanvasFits(const std::uint8_t* data, const Item& item, bool overlay) {
  const std::uint8_t* p = data + item.data;
  const std::size_t fixed = overlay ? 2 + 8 : 4;  // an overlay's fill value: four 16-bit samples
  if (item.size < fixed + 4) return true;  // too short for libheif to read
  const bool wide = (p[1] & 1) != 0;
  if (item.size < fixed + (wide ? 8 : 4)) return true;
  const std::uint64_t width = BigEndian(p + fixed, wide ? 4 : 2), height = BigEndian(p + fixed + (wide ? 4 : 2), wide ? 4 : 2);
  return PictureFits(width, height);
}

}  // namespace

bool HeifHeaderFits(const std::uint8_t* data, std::size_t size) {
  IsoBox box, meta;
  bool found = false;
  for (std::size_t at = 0; ReadIsoBox(data, at, size, &box); at = box.end) {
    if (box.Is("meta")) meta = box, found = true;
  }
  if (!found) return true;  // libheif refuses a file without one
  IsoBox iinf, iloc, iprp, idat;
  bool have_iinf = false, have_iloc = false, have_iprp = false, have_idat = false;
  for (std::size_t at = meta.body + 4; ReadIsoBox(data, at, meta.end, &box); at = box.end) {
    if (box.Is("iinf")) iinf = box, have_iinf = true;
    if (box.Is("iloc")) iloc = box, have_iloc = true;
    if (box.Is("iprp")) iprp = box, have_iprp = true;
    if (box.Is("idat")) idat = box, have_idat = true;
  }
  // Properties: every image size and every parameter set the codecs are configured with.
  if (have_iprp) {
    for (std::size_t at = iprp.body; ReadIsoBox(data, at, iprp.end, &box); at = box.end) {
      if (!box.Is("ipco")) continue;
      IsoBox property;
      for (std::size_t p = box.body; ReadIsoBox(data, p, box.end, &property); p = property.end) {
        const std::size_t length = property.end - property.body;
        const std::uint8_t* body = data + property.body;
        if (property.Is("ispe") && length >= 12 && !PictureFits(BigEndian(body + 4, 4), BigEndian(body + 8, 4))) return false;
        if (property.Is("hvcC") && !HvccFits(body, length)) return false;
        if (property.Is("av1C") && length > 4 && !Av1ObusFit(body + 4, length - 4)) return false;
      }
    }
  }
  std::map<std::uint32_t, Item> items;
  if (have_iinf) ReadItemTypes(data, iinf, &items);
  if (have_iloc && !ReadLocations(data, size, iloc, have_idat ? &idat : nullptr, &items)) return false;
  for (const auto& [id, item] : items) {
    if (!item.located) continue;
    const std::string_view type(item.type, 4);
    if ((type == "grid" || type == "iovl") && !CanvasFits(data, item, type == "iovl")) return false;
    if (type == "hvc1" && !HevcNalsFit(data + item.data, item.size)) return false;
    if (type == "av01" && !Av1ObusFit(data + item.data, item.size)) return false;
  }
  return true;
}

}  // namespace codec
