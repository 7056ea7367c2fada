// The header read of HEIF files (HEIC and AVIF): the primary image's properties from the meta
// box, which lies before the coded data in the files cameras and libheif write. Only the meta
// box is read; every count and offset in it is checked against its bytes.
#include <algorithm>
#include <map>
#include <string_view>
#include <vector>

#include "platform/codec/header_file.h"
#include "platform/codec/iso_box.h"

namespace codec {

namespace {

// A meta box larger than this is not read: the boxes it holds are small, and libheif reads
// it whole too.
constexpr std::uint64_t kMaxMetaBytes = std::uint64_t{16} << 20;
// Top-level boxes looked at before the meta box.
constexpr int kMaxTopBoxes = 64;

struct Primary {
  std::uint64_t width = 0, height = 0;
  bool alpha = false, premultiplied = false;
  bool turned = false;  // irot or imir: libheif turns a copy
  int bits = 8;         // the deepest samples any coded image of the file has
};

// The item ids a FullBox of `version` stores at `at`: 16 bits for version 0, else 32.
bool ItemId(const std::uint8_t* data, std::size_t at, std::size_t end, int version, std::uint32_t* id) {
  const std::size_t bytes = version == 0 ? 2 : 4;
  if (at > end || end - at < bytes) return false;
  *id = static_cast<std::uint32_t>(BigEndian(data + at, static_cast<int>(bytes)));
  return true;
}

// ipma: the property indexes (1-based into ipco) of every item.
void ReadAssociations(const std::uint8_t* data, const IsoBox& ipma, std::map<std::uint32_t, std::vector<int>>* out) {
  if (ipma.end - ipma.body < 8) return;
  const int version = data[ipma.body];
  const bool wide = (data[ipma.body + 3] & 1) != 0;
  const std::uint64_t entries = BigEndian(data + ipma.body + 4, 4);
  std::size_t at = ipma.body + 8;
  for (std::uint64_t e = 0; e < entries; ++e) {
    std::uint32_t id = 0;
    if (!ItemId(data, at, ipma.end, version < 1 ? 0 : 1, &id)) return;
    at += version < 1 ? 2 : 4;
    if (at >= ipma.end) return;
    const int count = data[at++];
    std::vector<int>& indexes = (*out)[id];
    for (int n = 0; n < count; ++n) {
      if (ipma.end - at < (wide ? 2u : 1u)) return;
      indexes.push_back(wide ? static_cast<int>(BigEndian(data + at, 2) & 0x7FFF) : data[at] & 0x7F);
      at += wide ? 2 : 1;
    }
  }
}

struct Reference {
  std::uint32_t from = 0;
  std::vector<std::uint32_t> to;
};

// iref: every reference of `type` ("auxl", "prem", ...).
std::vector<Reference> ReadReferences(const std::uint8_t* data, const IsoBox& iref, const char* type) {
  std::vector<Reference> references;
  if (iref.end - iref.body < 4) return references;
  const int version = data[iref.body];
  const std::size_t id_bytes = version == 0 ? 2 : 4;
  IsoBox box;
  for (std::size_t at = iref.body + 4; ReadIsoBox(data, at, iref.end, &box); at = box.end) {
    if (!box.Is(type)) continue;
    Reference reference;
    std::size_t p = box.body;
    if (!ItemId(data, p, box.end, version, &reference.from) || box.end - p < id_bytes + 2) continue;
    p += id_bytes;
    const std::uint64_t count = BigEndian(data + p, 2);
    p += 2;
    for (std::uint64_t n = 0; n < count; ++n, p += id_bytes) {
      std::uint32_t to = 0;
      if (!ItemId(data, p, box.end, version, &to)) break;
      reference.to.push_back(to);
    }
    references.push_back(std::move(reference));
  }
  return references;
}

// The alpha planes' auxiliary types that libheif recognises.
bool IsAlphaType(std::string_view type) {
  return type == "urn:mpeg:avc:2015:auxid:1" || type == "urn:mpeg:hevc:2015:auxid:1" ||
         type == "urn:mpeg:mpegB:cicp:systems:auxiliary:alpha";
}

// Rounds a clean-aperture fraction to whole pixels, as libheif does.
std::uint64_t Rounded(std::uint32_t numerator, std::uint32_t denominator) {
  return denominator == 0 ? 0 : (std::uint64_t{numerator} + denominator / 2) / denominator;
}

bool ReadPrimary(const std::uint8_t* data, std::size_t size, Primary* out) {
  IsoBox meta;
  if (!ReadIsoBox(data, 0, size, &meta) || !meta.Is("meta") || meta.end - meta.body < 4) return false;
  IsoBox box, pitm, iprp, iref;
  bool have_pitm = false, have_iprp = false, have_iref = false;
  for (std::size_t at = meta.body + 4; ReadIsoBox(data, at, meta.end, &box); at = box.end) {
    if (box.Is("pitm")) pitm = box, have_pitm = true;
    if (box.Is("iprp")) iprp = box, have_iprp = true;
    if (box.Is("iref")) iref = box, have_iref = true;
  }
  std::uint32_t primary = 0;
  if (!have_pitm || !have_iprp || pitm.end - pitm.body < 4 ||
      !ItemId(data, pitm.body + 4, pitm.end, data[pitm.body], &primary)) {
    return false;
  }
  std::vector<IsoBox> properties;
  std::map<std::uint32_t, std::vector<int>> associations;
  for (std::size_t at = iprp.body; ReadIsoBox(data, at, iprp.end, &box); at = box.end) {
    if (box.Is("ipco")) {
      IsoBox property;
      for (std::size_t p = box.body; ReadIsoBox(data, p, box.end, &property); p = property.end)
        properties.push_back(property);
    }
    if (box.Is("ipma")) ReadAssociations(data, box, &associations);
  }
  auto property_of = [&](int index) -> const IsoBox* {
    return index >= 1 && static_cast<std::size_t>(index) <= properties.size() ? &properties[index - 1] : nullptr;
  };

  for (const IsoBox& property : properties) {
    const std::uint8_t* body = data + property.body;
    const std::size_t length = property.end - property.body;
    if (property.Is("hvcC") && length > 17) out->bits = std::max(out->bits, (body[17] & 7) + 8);
    if (property.Is("av1C") && length > 2 && (body[2] & 0x40))  // high_bitdepth, then twelve_bit
      out->bits = std::max(out->bits, (body[2] & 0x20) ? 12 : 10);
    if (property.Is("pixi") && length > 4)
      for (std::size_t c = 0; c < body[4] && 5 + c < length; ++c) out->bits = std::max<int>(out->bits, body[5 + c]);
  }

  bool exchanged = false, sized = false;
  for (int index : associations[primary]) {
    const IsoBox* property = property_of(index);
    if (property == nullptr) continue;
    const std::uint8_t* body = data + property->body;
    const std::size_t length = property->end - property->body;
    if (property->Is("ispe") && length >= 12) {
      out->width = BigEndian(body + 4, 4), out->height = BigEndian(body + 8, 4);
      sized = true;
    } else if (property->Is("clap") && length >= 16 && sized) {
      const auto at = [body](int i) { return static_cast<std::uint32_t>(BigEndian(body + 4 * i, 4)); };
      out->width = std::min(out->width, Rounded(at(0), at(1)));
      out->height = std::min(out->height, Rounded(at(2), at(3)));
    } else if (property->Is("irot") && length >= 1) {
      exchanged = (body[0] & 1) != 0;
      out->turned = true;
    } else if (property->Is("imir")) {
      out->turned = true;
    }
  }
  if (!sized || out->width == 0 || out->height == 0) return false;
  if (exchanged) std::swap(out->width, out->height);

  if (have_iref) {
    for (const Reference& auxiliary : ReadReferences(data, iref, "auxl")) {
      if (std::find(auxiliary.to.begin(), auxiliary.to.end(), primary) == auxiliary.to.end()) continue;
      for (int index : associations[auxiliary.from]) {
        const IsoBox* property = property_of(index);
        if (property == nullptr || !property->Is("auxC") || property->end - property->body < 4) continue;
        const char* text = reinterpret_cast<const char*>(data + property->body + 4);
        const std::size_t room = property->end - property->body - 4;
        if (IsAlphaType(std::string_view(text, std::find(text, text + room, '\0') - text))) out->alpha = true;
      }
    }
    for (const Reference& premultiplied : ReadReferences(data, iref, "prem"))
      if (premultiplied.from == primary) out->premultiplied = true;
  }
  return true;
}

}  // namespace

Status HeifFileHeader(const FileBytes& file, ImageHeader* out) {
  std::uint64_t at = 0;
  for (int step = 0; step < kMaxTopBoxes; ++step) {
    std::uint8_t head[16];
    if (!file.Read(at, head, 8)) return Status::GenericError;
    std::uint64_t size = BigEndian(head, 4), header = 8;
    if (size == 1) {
      if (!file.Read(at, head, 16)) return Status::GenericError;
      size = BigEndian(head + 8, 8), header = 16;
    } else if (size == 0) {
      size = file.size() - at;
    }
    if (size < header || size > file.size() - at) return Status::GenericError;
    if (std::string_view(reinterpret_cast<const char*>(head + 4), 4) == "meta") {
      if (size > kMaxMetaBytes) return Status::GenericError;
      const std::vector<std::uint8_t> meta = file.Prefix(at, static_cast<std::size_t>(size));
      Primary primary;
      if (meta.size() != size || !ReadPrimary(meta.data(), meta.size(), &primary)) return Status::GenericError;
      out->Width = static_cast<std::uint32_t>(std::min<std::uint64_t>(primary.width, 0xFFFFFFFF));
      out->Height = static_cast<std::uint32_t>(std::min<std::uint64_t>(primary.height, 0xFFFFFFFF));
      out->Format = !primary.alpha          ? kPixelFormat24bppRGB
                    : primary.premultiplied ? kPixelFormat32bppPARGB
                                            : kPixelFormat32bppARGB;
      // libheif turns the picture itself: what the decoder gives is upright already.
      out->Orientation = 1;
      // libheif's working memory at the coded depth, per pixel: the codec's picture and a
      // reference picture (three samples each), libheif's own planes, the alpha plane, the
      // interleaved picture it converts them to and, for a turned image, its turned copy.
      const std::uint64_t sample = primary.bits > 8 ? 2 : 1;
      const std::uint64_t per_pixel = sample * (3 * 2 + 3 + 1 + 4 + (primary.turned ? 4 : 0));
      out->WorkBytes = std::uint64_t{out->Width} * out->Height * per_pixel;
      return Status::Ok;
    }
    at += size;
  }
  return Status::GenericError;
}

}  // namespace codec
