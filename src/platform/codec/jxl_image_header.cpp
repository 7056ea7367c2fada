// The header read of JPEG XL files: libjxl's basic information, which lies in the codestream's
// first bytes. libjxl is given the file a piece at a time and asked for nothing else, so the
// metadata boxes a container may hold before the codestream are passed over, not kept.
#include <jxl/decode.h>

#include <memory>
#include <vector>

#include "platform/codec/format_codecs.h"
#include "platform/codec/header_file.h"

namespace codec {

namespace {

struct DecoderDeleter {
  void operator()(JxlDecoder* decoder) const { JxlDecoderDestroy(decoder); }
};

constexpr std::size_t kPieceBytes = 1 << 16;
// What libjxl may hold back unread before it finds the basic information: far more than a
// codestream's header; a file that needs more has none that libjxl can reach.
constexpr std::size_t kMaxHeldBytes = std::size_t{1} << 20;

}  // namespace

Status JxlFileHeader(const FileBytes& file, ImageHeader* out) {
  std::unique_ptr<JxlDecoder, DecoderDeleter> decoder(JxlDecoderCreate(nullptr));
  if (!decoder) return Status::OutOfMemory;
  JxlDecoder* d = decoder.get();
  // The sides as stored, as the decoder takes them (it reports the orientation instead).
  if (JxlDecoderSubscribeEvents(d, JXL_DEC_BASIC_INFO) != JXL_DEC_SUCCESS ||
      JxlDecoderSetKeepOrientation(d, JXL_TRUE) != JXL_DEC_SUCCESS) {
    return Status::GenericError;
  }
  std::vector<std::uint8_t> held;
  std::uint64_t at = 0;
  JxlBasicInfo info{};
  for (;;) {
    const std::vector<std::uint8_t> piece = file.Prefix(at, kPieceBytes);
    if (piece.empty() || held.size() > kMaxHeldBytes) return Status::GenericError;
    at += piece.size();
    held.insert(held.end(), piece.begin(), piece.end());
    // As in the decoder, the input is not closed: a file that ends early asks for more.
    if (JxlDecoderSetInput(d, held.data(), held.size()) != JXL_DEC_SUCCESS) return Status::GenericError;
    const JxlDecoderStatus status = JxlDecoderProcessInput(d);
    if (status == JXL_DEC_BASIC_INFO) {
      if (JxlDecoderGetBasicInfo(d, &info) != JXL_DEC_SUCCESS) return Status::GenericError;
      break;
    }
    if (status != JXL_DEC_NEED_MORE_INPUT) return Status::GenericError;
    const std::size_t unread = JxlDecoderReleaseInput(d);
    held.erase(held.begin(), held.end() - static_cast<std::ptrdiff_t>(unread));
  }
  JxlDecoderReleaseInput(d);
  out->Width = info.xsize;
  out->Height = info.ysize;
  const bool alpha = info.alpha_bits > 0;
  out->Format = !alpha                    ? kPixelFormat24bppRGB
                : info.alpha_premultiplied ? kPixelFormat32bppPARGB
                                           : kPixelFormat32bppARGB;
  out->Orientation = info.orientation >= 1 && info.orientation <= 8 ? static_cast<int>(info.orientation) : 1;
  const std::uint64_t area = std::uint64_t{info.xsize} * info.ysize;
  // libjxl's planes, and the 16-bit picture deep samples are handed over in before their
  // reduction to 8 bits.
  const bool wide = info.bits_per_sample > 8 || info.exponent_bits_per_sample > 0;
  out->WorkBytes = area * kJxlWorkBytesPerPixel + (wide ? area * (alpha ? 4 : 3) * 2 : 0);
  return Status::Ok;
}

}  // namespace codec
