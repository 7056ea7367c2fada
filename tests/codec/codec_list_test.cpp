// The decoder and encoder lists, start-up tokens, and choosing a decoder by content.
#include <sys/stat.h>

#include <fstream>
#include <set>
#include <string>
#include <thread>

#include "core_test_support.h"
#include "platform/codec/codec.h"

namespace codec_core_test {
namespace {

using codec::ImageCodecInfo;
using codec::Status;

// Keeps only the low byte of each unit, which is exact for the ASCII texts compared here but would
// garble others. The text must not be null and must end in a zero unit.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text; ++text) out.push_back(static_cast<char>(*text));
  return out;
}

struct ListedCodec {
  const char* description;
  const char* extensions;
  const char* mime;
  codec::Guid format;
};

// The tests compare by index, so the order of the rows is part of what is checked.
// EncodersAreTheDecodersButIco also relies on ICO standing at index 5.
constexpr ListedCodec kDecoders[] = {
    {"BMP", "*.BMP;*.DIB;*.RLE", "image/bmp", codec::kImageFormatBMP},
    {"JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "image/jpeg", codec::kImageFormatJPEG},
    {"GIF", "*.GIF", "image/gif", codec::kImageFormatGIF},
    {"TIFF", "*.TIF;*.TIFF", "image/tiff", codec::kImageFormatTIFF},
    {"PNG", "*.PNG", "image/png", codec::kImageFormatPNG},
    {"ICO", "*.ICO", "image/x-icon", codec::kImageFormatIcon},
    {"WEBP", "*.WEBP", "image/webp", codec::kImageFormatWEBP},
    {"HEIF", "*.HEIC;*.HEIF", "image/heif", codec::kImageFormatHEIF},
    {"AVIF", "*.AVIF", "image/avif", codec::kImageFormatAVIF},
    {"JXL", "*.JXL", "image/jxl", codec::kImageFormatJXL},
};

// Fetches a list into a block of its own, checks that every pointer lands inside it and returns
// the block (records first).
std::vector<std::uint8_t> FetchList(bool decoders) {
  // The lists are fetched in two steps: the first call gives the number of records and the bytes
  // for the whole block, and the second fills a block of the caller's that matches both.
  std::uint32_t count = 0, size = 0;
  const Status sized = decoders ? codec::GetImageDecodersSize(&count, &size) : codec::GetImageEncodersSize(&count, &size);
  EXPECT_EQ(sized, Status::Ok);
  std::vector<std::uint8_t> block(size + 64, 0xCD);  // the tail shows any write past `size`
  auto* records = reinterpret_cast<ImageCodecInfo*>(block.data());
  // A count or size the list did not give is refused.
  auto get = [&](std::uint32_t c, std::uint32_t s) {
    // The wrong pairs are tried before the right one, so the records read further down come from
    // the one call that is expected to succeed.
    return decoders ? codec::GetImageDecoders(c, s, records) : codec::GetImageEncoders(c, s, records);
  };
  EXPECT_EQ(get(count + 1, size), Status::InvalidParameter);
  EXPECT_EQ(get(count, size - 1), Status::InvalidParameter);
  EXPECT_EQ(get(count, size + 1), Status::InvalidParameter);
  EXPECT_EQ(get(count, size), Status::Ok);
  for (std::size_t i = size; i < block.size(); ++i) EXPECT_EQ(block[i], 0xCD) << "written past the block at " << i;
  // The texts and signatures must lie behind the record array, so the allowed range starts after
  // the last record and ends just before `size`.
  const std::uint8_t* begin = block.data() + count * sizeof(ImageCodecInfo);
  const std::uint8_t* end = block.data() + size;
  auto inside = [&](const void* p) {
    return static_cast<const std::uint8_t*>(p) >= begin && static_cast<const std::uint8_t*>(p) < end;
  };
  for (std::uint32_t i = 0; i < count; ++i) {
    const ImageCodecInfo& r = records[i];
    for (const void* p : {static_cast<const void*>(r.CodecName), static_cast<const void*>(r.FormatDescription),
                          static_cast<const void*>(r.FilenameExtension), static_cast<const void*>(r.MimeType),
                          static_cast<const void*>(r.SigPattern), static_cast<const void*>(r.SigMask)}) {
      EXPECT_TRUE(inside(p)) << "record " << i;
    }
  }
  // The records point into this same block. Shrinking a vector does not move its storage, and
  // returning it moves or elides it, so those pointers stay valid for the caller. A copy of the
  // vector would have records that still point into the old block.
  block.resize(size);
  return block;
}

TEST(CodecList, DecodersInTheirFixedOrderWithTheirTexts) {
  std::vector<std::uint8_t> block = FetchList(true);
  const auto* records = reinterpret_cast<const ImageCodecInfo*>(block.data());
  std::uint32_t count = 0, size = 0;
  // FetchList returns only the block, so the number of records has to be asked for again.
  ASSERT_CODEC_OK(codec::GetImageDecodersSize(&count, &size));
  // Must be an ASSERT: the loop below uses i on both the records and kDecoders.
  ASSERT_EQ(count, std::size(kDecoders));
  std::set<std::string> clsids;
  for (std::uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(kDecoders[i].description);
    const ImageCodecInfo& r = records[i];
    EXPECT_EQ(Narrow(r.FormatDescription), kDecoders[i].description);
    EXPECT_EQ(Narrow(r.FilenameExtension), kDecoders[i].extensions);
    EXPECT_EQ(Narrow(r.MimeType), kDecoders[i].mime);
    // The name is built from the description, for example "Pictora JPEG Codec".
    EXPECT_EQ(Narrow(r.CodecName), std::string("Pictora ") + kDecoders[i].description + " Codec");
    EXPECT_TRUE(r.FormatID == kDecoders[i].format);
    EXPECT_TRUE(r.Flags & codec::kCodecDecoder);
    EXPECT_FALSE(r.Flags & codec::kCodecEncoder);
    EXPECT_GE(r.SigCount, 1u);
    EXPECT_FALSE(r.Clsid == codec::kGuidNull);
    // The raw bytes of the class id serve as the key because a set of strings brings its own
    // ordering. The set ends up with as many members as there are records only if no two ids are
    // equal.
    clsids.insert(std::string(reinterpret_cast<const char*>(&r.Clsid), sizeof r.Clsid));
  }
  EXPECT_EQ(clsids.size(), count);
}

TEST(CodecList, EncodersAreTheDecodersButIco) {
  // Both blocks stay alive to the end of the test, since the records and the texts they point to
  // live inside them.
  std::vector<std::uint8_t> decoders = FetchList(true);
  std::vector<std::uint8_t> encoders = FetchList(false);
  const auto* d = reinterpret_cast<const ImageCodecInfo*>(decoders.data());
  const auto* e = reinterpret_cast<const ImageCodecInfo*>(encoders.data());
  std::uint32_t count = 0, size = 0;
  ASSERT_CODEC_OK(codec::GetImageEncodersSize(&count, &size));
  const char* expected[] = {"BMP", "JPEG", "GIF", "TIFF", "PNG", "WEBP", "HEIF", "AVIF", "JXL"};
  ASSERT_EQ(count, std::size(expected));
  for (std::uint32_t i = 0; i < count; ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(Narrow(e[i].FormatDescription), expected[i]);
    EXPECT_TRUE(e[i].Flags & codec::kCodecEncoder);
    // The two lists run in step up to PNG at index 4. From there the decoder list is one ahead
    // because of ICO, so WEBP is encoder 5 but decoder 6, and JXL encoder 8 but decoder 9.
    const std::uint32_t j = i < 5 ? i : i + 1;  // the decoder of the same format
    EXPECT_EQ(Narrow(e[i].FilenameExtension), Narrow(d[j].FilenameExtension));
    EXPECT_TRUE(e[i].FormatID == d[j].FormatID);
    // An encoder's class id is its own, never its decoder's.
    for (std::uint32_t k = 0; k < std::size(kDecoders); ++k) EXPECT_FALSE(e[i].Clsid == d[k].Clsid);
  }
}

TEST(CodecList, NullArgumentsAreRefused) {
  std::uint32_t count = 0;
  // Each of the two calls leaves out a different argument, so between them both the count and the
  // size pointer are tried as null.
  EXPECT_EQ(codec::GetImageDecodersSize(&count, nullptr), Status::InvalidParameter);
  EXPECT_EQ(codec::GetImageEncodersSize(nullptr, &count), Status::InvalidParameter);
  std::uint32_t size = 0;
  ASSERT_CODEC_OK(codec::GetImageDecodersSize(&count, &size));
  // Count and size are the right ones here, which leaves the null block as the only reason to
  // refuse.
  EXPECT_EQ(codec::GetImageDecoders(count, size, nullptr), Status::InvalidParameter);
}

TEST(CodecList, StartupTokensAreNonZeroFromEveryThread) {
  // One element per thread, created up front, so the threads write to separate places and nothing
  // is reallocated under them.
  std::vector<std::uintptr_t> tokens(8, 0);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    // The index is captured by value because the loop goes on changing it, while the vector is
    // shared by reference until the joins below.
    threads.emplace_back([&tokens, i] { EXPECT_EQ(codec::GdiplusStartup(&tokens[i]), Status::Ok); });
  }
  for (std::thread& t : threads) t.join();
  std::set<std::uintptr_t> distinct(tokens.begin(), tokens.end());
  // Tokens must also differ from one another: two equal ones would leave fewer than eight members
  // in the set.
  EXPECT_EQ(distinct.size(), tokens.size());
  EXPECT_EQ(distinct.count(0), 0u);
  for (std::uintptr_t token : tokens) codec::GdiplusShutdown(token);
  EXPECT_EQ(codec::GdiplusStartup(nullptr), Status::InvalidParameter);
}

// Google Test does not let one suite mix TEST with TEST_F, so the tests that need a folder get a
// suite of their own beside CodecList.
class CodecListOpen : public TempDirTest {};

TEST_F(CodecListOpen, FilesThatAreNoPictureGiveTheirStatus) {
  PICTORA_NEEDS_CORPUS();
  std::unique_ptr<codec::Bitmap> bitmap;
  EXPECT_EQ(codec::CreateBitmapFromFile(PathOf("missing.bmp").c_str(), &bitmap), Status::FileNotFound);
  EXPECT_EQ(codec::CreateBitmapFromFile(PathOf("missing/dir/a.bmp").c_str(), &bitmap), Status::FileNotFound);
  // A path that exists but is a directory counts as an unknown format, not as a missing file.
  EXPECT_EQ(codec::CreateBitmapFromFile(dir_.c_str(), &bitmap), Status::UnknownImageFormat);
  { std::ofstream(PathOf("empty.bmp")); }
  EXPECT_EQ(codec::CreateBitmapFromFile(PathOf("empty.bmp").c_str(), &bitmap), Status::UnknownImageFormat);
  { std::ofstream(PathOf("text.png")) << "not a picture at all, whatever the name says"; }
  EXPECT_EQ(codec::CreateBitmapFromFile(PathOf("text.png").c_str(), &bitmap), Status::UnknownImageFormat);
  // A FIFO would block a reader forever; it is refused without reading.
  ASSERT_EQ(::mkfifo(PathOf("fifo").c_str(), 0600), 0);
  EXPECT_EQ(codec::CreateBitmapFromFile(PathOf("fifo").c_str(), &bitmap), Status::UnknownImageFormat);
  // The same pointer went through all the calls above, so this shows that none of the failures
  // left a bitmap behind.
  EXPECT_EQ(bitmap, nullptr);
  namespace fs = std::filesystem;
  // Other users may pass through the folder but not list it. The refusal below then comes from the
  // file's own mode and not from the path to it.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::others_exec);
  fs::copy_file(CorpusPath("bmpsuite/g/pal8.bmp"), PathOf("locked.bmp"));
  // The mode is narrowed only after the copy is in place, to reading by the owner alone.
  fs::permissions(PathOf("locked.bmp"), fs::perms::owner_read);
  const std::string locked = PathOf("locked.bmp");
  // Permission bits do not stop root from reading, so the attempt goes through RunUnprivileged,
  // with the status handed back as an int.
  const int status = RunUnprivileged([&] {
    std::unique_ptr<codec::Bitmap> unreadable;
    return static_cast<int>(codec::CreateBitmapFromFile(locked.c_str(), &unreadable));
  });
  EXPECT_EQ(status, static_cast<int>(Status::AccessDenied));
}

TEST_F(CodecListOpen, TheDecoderIsChosenByContentNotByName) {
  PICTORA_NEEDS_CORPUS();
  // A BMP named .png decodes as a BMP; the same bytes from memory give the same picture.
  std::filesystem::copy_file(CorpusPath("bmpsuite/g/rgb24.bmp"), PathOf("photo.png"));
  std::unique_ptr<codec::Bitmap> from_file, from_memory;
  ASSERT_CODEC_OK(codec::CreateBitmapFromFile(PathOf("photo.png").c_str(), &from_file));
  // The format already shows that the content decided, since a decoder picked by the .png name
  // could not have read these bytes.
  EXPECT_EQ(from_file->Format(), codec::kPixelFormat24bppRGB);
  std::ifstream in(PathOf("photo.png"), std::ios::binary);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_CODEC_OK(codec::CreateBitmapFromMemory(bytes.data(), bytes.size(), &from_memory));
  EXPECT_EQ(MaxChannelDifference(LockArgb(*from_file), LockArgb(*from_memory)), 0);
  // A single byte is too little to recognise any format, even though it is the true start of a
  // BMP.
  EXPECT_EQ(codec::CreateBitmapFromMemory(bytes.data(), 1, &from_memory), Status::UnknownImageFormat);
  // No data at all gives the same status as unrecognised data, unlike the null arguments of the
  // list functions, which are InvalidParameter.
  EXPECT_EQ(codec::CreateBitmapFromMemory(nullptr, 0, &from_memory), Status::UnknownImageFormat);
}

}  // namespace
}  // namespace codec_core_test
