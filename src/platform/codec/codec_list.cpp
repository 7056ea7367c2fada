// The decoder and encoder lists: one self-contained block of ImageCodecInfo records followed by
// the UTF-16 texts and signature bytes they point to.
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/codec_table.h"

namespace codec {
namespace {

enum class ListKind { kDecoders, kEncoders };

// Both lists keep the table's row order. A row whose encode is null is left out of the encoder
// list only, so the seven rows give 7 decoders and, without ICO, 6 encoders. The pointers refer to
// the static table and stay valid after the vector is gone.
std::vector<const CodecTableEntry*> Members(ListKind kind) {
  std::vector<const CodecTableEntry*> members;
  for (const CodecTableEntry& entry : CodecTable()) {
    if (kind == ListKind::kDecoders || entry.encode != nullptr) members.push_back(&entry);
  }
  return members;
}

// The terminator is counted too: "BMP" takes (3 + 1) * 2 = 8 bytes.
std::size_t TextBytes(std::u16string_view text) { return (text.size() + 1) * sizeof(char16_t); }

// Bytes after the records that one codec's texts and signatures take.
std::size_t ExtraBytes(const CodecTableEntry& entry) {
  // The factor 2 stands for the pattern and the mask, which have the same length; GIF takes 2 * 2
  // * 6 = 24 bytes. This sum must match what FillList places, because FillList moves its cursor
  // without comparing it to the end of the block.
  return TextBytes(entry.codec_name) + TextBytes(entry.description) + TextBytes(entry.extensions) +
         TextBytes(entry.mime_type) + 2 * static_cast<std::size_t>(entry.sig_count) * entry.sig_size;
}

// Works the two numbers out afresh from the table on each call. FillList calls it again to test
// the caller's numbers, so both sides follow one formula.
void ListSize(ListKind kind, std::uint32_t* count, std::uint32_t* size) {
  const std::vector<const CodecTableEntry*> members = Members(kind);
  std::size_t bytes = members.size() * sizeof(ImageCodecInfo);
  for (const CodecTableEntry* entry : members) bytes += ExtraBytes(*entry);
  *count = static_cast<std::uint32_t>(members.size());
  *size = static_cast<std::uint32_t>(bytes);
}

// Copies `text` with its terminator to `*cursor`, moves the cursor past it and returns the copy.
const char16_t* PlaceText(std::u16string_view text, std::uint8_t** cursor) {
  char16_t* placed = reinterpret_cast<char16_t*>(*cursor);
  // A string_view does not promise a terminator, so only the characters are copied and the zero is
  // written separately.
  std::memcpy(placed, text.data(), text.size() * sizeof(char16_t));
  placed[text.size()] = u'\0';
  *cursor += TextBytes(text);
  return placed;
}

const std::uint8_t* PlaceBytes(const std::uint8_t* bytes, std::size_t size, std::uint8_t** cursor) {
  std::uint8_t* placed = *cursor;
  std::memcpy(placed, bytes, size);
  *cursor += size;
  return placed;
}

// Fills the caller's block in one pass: records at the front, texts and signatures behind them.
// The pointers stored in the records lead into this same block, so they hold only while the block
// stays where it is.
Status FillList(ListKind kind, std::uint32_t count, std::uint32_t size, ImageCodecInfo* block) {
  std::uint32_t expected_count = 0, expected_size = 0;
  ListSize(kind, &expected_count, &expected_size);
  // Both numbers must match exactly; a block announced as larger than needed is refused as well.
  // Nothing has been written at this point.
  if (block == nullptr || count != expected_count || size != expected_size) return Status::InvalidParameter;

  const std::vector<const CodecTableEntry*> members = Members(kind);
  // The texts go right after the last record; records are 8-byte multiples, so the UTF-16 texts
  // are aligned.
  std::uint8_t* cursor = reinterpret_cast<std::uint8_t*>(block) + members.size() * sizeof(ImageCodecInfo);
  for (std::size_t i = 0; i < members.size(); ++i) {
    const CodecTableEntry& entry = *members[i];
    ImageCodecInfo info{};
    info.Clsid = kind == ListKind::kDecoders ? entry.decoder_clsid : entry.encoder_clsid;
    info.FormatID = entry.format_id;
    info.CodecName = PlaceText(entry.codec_name, &cursor);
    info.DllName = nullptr;  // built in
    info.FormatDescription = PlaceText(entry.description, &cursor);
    info.FilenameExtension = PlaceText(entry.extensions, &cursor);
    info.MimeType = PlaceText(entry.mime_type, &cursor);
    info.Flags = (kind == ListKind::kDecoders ? kCodecDecoder : kCodecEncoder) | kCodecSupportBitmap | kCodecBuiltin;
    info.Version = 1;
    info.SigCount = entry.sig_count;
    info.SigSize = entry.sig_size;
    const std::size_t sig_bytes = static_cast<std::size_t>(entry.sig_count) * entry.sig_size;
    info.SigPattern = PlaceBytes(entry.sig_pattern, sig_bytes, &cursor);
    // Pattern and mask together move the cursor by an even number of bytes, which keeps the next
    // codec's UTF-16 texts aligned. JPEG's 3-byte pattern alone would leave it odd, and the 3-byte
    // mask makes it 6.
    info.SigMask = PlaceBytes(entry.sig_mask, sig_bytes, &cursor);
    block[i] = info;
  }
  return Status::Ok;
}

}  // namespace

// Stops the build if a change to the record breaks the multiple of 8 that the placing of the texts
// in FillList counts on.
static_assert(sizeof(ImageCodecInfo) % 8 == 0);

// First of two calls: the caller allocates `size` bytes and then hands both numbers unchanged to
// GetImageDecoders.
Status GetImageDecodersSize(std::uint32_t* count, std::uint32_t* size) {
  if (count == nullptr || size == nullptr) return Status::InvalidParameter;
  ListSize(ListKind::kDecoders, count, size);
  return Status::Ok;
}

Status GetImageDecoders(std::uint32_t count, std::uint32_t size, ImageCodecInfo* decoders) {
  return FillList(ListKind::kDecoders, count, size, decoders);
}

Status GetImageEncodersSize(std::uint32_t* count, std::uint32_t* size) {
  if (count == nullptr || size == nullptr) return Status::InvalidParameter;
  ListSize(ListKind::kEncoders, count, size);
  return Status::Ok;
}

Status GetImageEncoders(std::uint32_t count, std::uint32_t size, ImageCodecInfo* encoders) {
  return FillList(ListKind::kEncoders, count, size, encoders);
}

// Searches a temporary copy of the public encoder list, so a format without an encoder, such as
// ICO, is not found. *clsid is written only on a match.
bool FindEncoderByDescription(const char16_t* description, Guid* clsid) {
  std::uint32_t count = 0, size = 0;
  if (description == nullptr || clsid == nullptr || GetImageEncodersSize(&count, &size) != Status::Ok) return false;
  std::vector<std::uint8_t> block(size);
  auto* list = reinterpret_cast<ImageCodecInfo*>(block.data());
  if (GetImageEncoders(count, size, list) != Status::Ok) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    // The whole text must be equal, case included: "PNG" matches, "png" does not. The id is copied
    // out by value, so it outlives the temporary block.
    if (std::u16string_view(list[i].FormatDescription) == description) {
      *clsid = list[i].Clsid;
      return true;
    }
  }
  return false;
}

}  // namespace codec
