/*
 * Checks how a picture reaches the disk: which encoder is picked, what bytes land in the file, and
 * what a folder holds after a save succeeds or fails. The lookup tests call the search functions
 * directly, on the platform's list and on a made-up one. The tests that write files share a
 * fixture that loads a small BMP and makes an output folder. Exact round trips load the saved file
 * again and compare rows, while failures list the folder's names, so a leftover temporary file
 * shows. Process-wide settings are put back before the result of a save is checked.
 */
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "image/atomic_save.h"
#include "image/folder_syncs.h"
#include "image/image_fixtures.h"
#include "image/save.h"
#include "platform/codec/codec.h"

namespace image_test {
namespace {

// The platform's encoder list, read as Save reads it.
struct EncoderList {
  // The first call gives the entry count and the size in bytes that the second call needs, so
  // their order is fixed. The checks are EXPECT because the fatal ASSERT macros return, which a
  // constructor cannot do with them.
  EncoderList() {
    EXPECT_EQ(codec::GetImageEncodersSize(&count, &size), codec::Status::Ok);
    block.reset(new std::uint8_t[size]);
    EXPECT_EQ(codec::GetImageEncoders(count, size, get()), codec::Status::Ok);
  }
  // The entries live in the raw block, so the pointer is good only as long as this object.
  codec::ImageCodecInfo* get() { return reinterpret_cast<codec::ImageCodecInfo*>(block.get()); }
  // A plain search, kept apart from the functions under test so that they are not checked against
  // themselves. The first entry with the format wins, and the null identifier means there is none.
  codec::Guid ClsidOf(const codec::Guid& format) {
    for (std::uint32_t i = 0; i < count; ++i)
      if (get()[i].FormatID == format) return get()[i].Clsid;
    return codec::kGuidNull;
  }
  std::uint32_t count = 0, size = 0;
  std::unique_ptr<std::uint8_t[]> block;
};

TEST(SaveByExtension, ChoosesFromThePlatformsEncoders) {
  EncoderList list;
  const codec::Guid jpeg = list.ClsidOf(codec::kImageFormatJPEG);
  const codec::Guid tiff = list.ClsidOf(codec::kImageFormatTIFF);
  // With a null identifier here the rows below would expect "not found", and a missing encoder
  // would pass as a match.
  ASSERT_NE(jpeg, codec::kGuidNull);
  ASSERT_NE(tiff, codec::kGuidNull);
  struct Case { const char* extension; codec::Guid expected; };
  const Case cases[] = {
      {".jpg", jpeg}, {".JPG", jpeg}, {".Jpg", jpeg}, {".jfif", jpeg},       // case is ignored
      {".tif", tiff}, {".tiff", tiff}, {".TIFF", tiff},                       // a later pattern counts too
      {".png", list.ClsidOf(codec::kImageFormatPNG)}, {".bmp", list.ClsidOf(codec::kImageFormatBMP)},
      {".heic", list.ClsidOf(codec::kImageFormatHEIF)}, {".HEIF", list.ClsidOf(codec::kImageFormatHEIF)},
      {".avif", list.ClsidOf(codec::kImageFormatAVIF)}, {".jxl", list.ClsidOf(codec::kImageFormatJXL)},
      {"", codec::kGuidNull}, {".", codec::kGuidNull}, {".xyz", codec::kGuidNull},
      {".ico", codec::kGuidNull},                                              // decoded, never encoded
      {"jpg", codec::kGuidNull},                                               // the dot is part of it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extension);
    EXPECT_EQ(FindEncoderByExtension(c.extension, list.get(), list.count), c.expected);
  }
  EXPECT_EQ(FindEncoderByFormat(codec::kImageFormatTIFF, list.get(), list.count), tiff);
  EXPECT_EQ(FindEncoderByFormat(codec::kImageFormatIcon, list.get(), list.count), codec::kGuidNull);
  // Save takes the null format as "go by the extension", so the lookup by format must not find an
  // encoder for it.
  EXPECT_EQ(FindEncoderByFormat(codec::kGuidNull, list.get(), list.count), codec::kGuidNull);
}

TEST(SaveByExtension, TokenisesPatternListsInOrder) {
  const codec::Guid a{1}, b{2}, c{3}, d{4};
  codec::ImageCodecInfo encoders[4] = {};
  // Class and format identifiers are crossed between the entries, so returning the wrong field
  // gives a wrong answer. Empty patterns stand at the start, in the middle and at the end of this
  // list; the two real ones give .AA and .BB.
  encoders[0].Clsid = a, encoders[0].FormatID = d, encoders[0].FilenameExtension = u";;*.AA;;name.BB;";
  // The extension runs from the last dot, so "*.END." counts as "." and not as ".END.".
  encoders[1].Clsid = b, encoders[1].FormatID = c, encoders[1].FilenameExtension = u"*.BB;*.END.";
  encoders[2].Clsid = c, encoders[2].FormatID = c, encoders[2].FilenameExtension = u"*.CC";
  // Nothing but separators: no pattern comes out of it, so the empty extension must not match this
  // entry.
  encoders[3].Clsid = d, encoders[3].FormatID = b, encoders[3].FilenameExtension = u";;;";
  struct Case { const char* extension; codec::Guid expected; };
  const Case cases[] = {
      {".aa", a}, {".bb", a},        // the first encoder in list order wins; the name part is ignored
      {".", b},                      // a lone dot matches only a pattern that ends in a dot
      {".cc", c}, {".c", codec::kGuidNull}, {".ccc", codec::kGuidNull}, {"", codec::kGuidNull},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.extension);
    EXPECT_EQ(FindEncoderByExtension(k.extension, encoders, 4), k.expected);
  }
  EXPECT_EQ(FindEncoderByFormat(c, encoders, 4), b);  // first by list order
  // The count bounds the search: entry 0 would match .aa, but with a count of 0 it must not be
  // looked at.
  EXPECT_EQ(FindEncoderByExtension(".aa", encoders, 0), codec::kGuidNull);
}

class SaveFile : public TempFolderTest {
 protected:
  // A fatal failure in SetUp makes the test framework skip the test body, so the tests can rely on
  // a loaded image_ and an existing folder.
  void SetUp() override {
    TempFolderTest::SetUp();
    BmpRecipe recipe;
    recipe.width = 3, recipe.height = 2, recipe.bit_count = 24;
    // Three pixels of 3 bytes make 9, and three zeros pad the row to the multiple of four that BMP
    // asks for. The lower row comes first, so 1 to 9 is the top row.
    recipe.rows_bottom_up = {{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0}};
    WriteFile(Path("source.bmp"), MakeBmp(recipe));
    ASSERT_HR_OK(image_.Load(Path("source.bmp").c_str()));
    // The dot in the folder's name is deliberate: a search for the last dot of the whole path
    // would take ".old/Text_a" for an extension.
    ASSERT_EQ(::mkdir(Path("out.old").c_str(), 0700), 0);
  }
  // Fits only formats that keep depth, alpha and pixels exactly. A failed Load ends this helper,
  // not the test that called it.
  void ExpectSameRows(const std::string& path, const CRasterImage& original) {
    CRasterImage copy;
    ASSERT_HR_OK(copy.Load(path.c_str()));
    EXPECT_EQ(copy.GetBitsPerPixel(), original.GetBitsPerPixel());
    EXPECT_EQ(copy.HasAlpha(), original.HasAlpha());
    // Rounds the row up to whole bytes and leaves its padding out: 3 pixels of 24 bits give (72 +
    // 7) / 8 = 9.
    const std::size_t bytes = static_cast<std::size_t>((original.GetWidth() * original.GetBitsPerPixel() + 7) / 8);
    EXPECT_EQ(TopRows(copy, bytes), TopRows(original, bytes));
  }
  CRasterImage image_;
};

TEST_F(SaveFile, WritesInTheFormatTheExtensionNames) {
  // The magic is measured with strlen, so it can hold no zero byte and at most four characters.
  // GIF is not marked lossless because its pixels are palette indexes, which cannot match a 24-bit
  // source.
  struct Case { const char* name; const char magic[5]; bool lossless; };
  static constexpr Case kCases[] = {
      {"Text_a.bmp", "BM", true}, {"Text_a.BMP", "BM", true}, {"Text_a.png", "\x89PNG", true},
      {"Text_a.Tiff", "II*", true}, {"Text_a.jpg", "\xff\xd8\xff", false}, {"Text_a.gif", "GIF8", false},
      {"Text_a.jxl", "\xff\x0a", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string path = Path(std::string("out.old/") + c.name);
    ASSERT_HR_OK(image_.Save(path.c_str(), codec::kGuidNull));
    const Bytes written = ReadFile(path);
    // Fatal, so that memcmp never reads past the end of a short file.
    ASSERT_GE(written.size(), std::strlen(c.magic));
    EXPECT_EQ(std::memcmp(written.data(), c.magic, std::strlen(c.magic)), 0);
    if (c.lossless) ExpectSameRows(path, image_);
  }
  // HEIF files start with their "ftyp" box, whose brand says which kind they are.
  for (const auto& [name, brand] : {std::pair{"Text_a.heic", "ftypheic"}, std::pair{"Text_a.avif", "ftypavif"}}) {
    SCOPED_TRACE(name);
    const std::string path = Path(std::string("out.old/") + name);
    ASSERT_HR_OK(image_.Save(path.c_str(), codec::kGuidNull));
    const Bytes written = ReadFile(path);
    // Twelve bytes are the box's 4-byte length, the 4 letters "ftyp" and the 4-letter brand; the
    // comparison below skips the length.
    ASSERT_GE(written.size(), 12u);
    EXPECT_EQ(std::memcmp(written.data() + 4, brand, 8), 0);
  }
  // A format identifier chooses by format and ignores the extension.
  ASSERT_HR_OK(image_.Save(Path("out.old/looks_like.jpg").c_str(), codec::kImageFormatBMP));
  EXPECT_EQ(ReadFile(Path("out.old/looks_like.jpg"))[0], 'B');
  // A format without an encoder fails even though .bmp has one: there is no falling back to the
  // extension.
  EXPECT_HR(E_FAIL, image_.Save(Path("out.old/x.bmp").c_str(), codec::kImageFormatIcon));
}

TEST_F(SaveFile, RefusalsWriteNothing) {
  CRasterImage empty;
  struct Case { const char* what; const CRasterImage* image; std::string path; HRESULT expected; };
  const Case cases[] = {
      {"no extension, a dot only in the folder", &image_, Path("out.old/Text_a"), E_FAIL},
      {"trailing dot", &image_, Path("out.old/Text_a."), E_FAIL},
      {"an extension no encoder has", &image_, Path("out.old/Text_a.ico"), E_FAIL},
      {"no bitmap", &empty, Path("out.old/Text_a.bmp"), E_FAIL},
      {"missing folder", &image_, Path("missing/Text_a.bmp"), E_FAIL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_HR(c.expected, c.image->Save(c.path.c_str(), codec::kGuidNull));
    // Checked after each row, so a file left by one refusal is reported under that row's name.
    EXPECT_TRUE(Names(Path("out.old")).empty());
  }
  // A null path has a result of its own, unlike the other refusals.
  EXPECT_HR(E_OUTOFMEMORY, image_.Save(nullptr, codec::kGuidNull));
  // The root still holds just these two names, so the save to the missing folder did not create it
  // either.
  EXPECT_EQ(Names(root_), (std::vector<std::string>{"out.old", "source.bmp"}));
}

TEST_F(SaveFile, FailedSaveLeavesTheOldFileAndNoPartialFile) {
  // The encoder fails (JPEG has no room for a picture this wide) after the temporary file exists.
  TestImage wide;
  ASSERT_TRUE(wide.CreateDib(65535, 1, 24, gdi::BI_RGB, nullptr, 0));
  WriteFile(Path("out.old/Text_wide.jpg"), Bytes{'o', 'l', 'd'});
  EXPECT_HR(E_FAIL, wide.Save(Path("out.old/Text_wide.jpg").c_str(), codec::kGuidNull));
  EXPECT_EQ(ReadFile(Path("out.old/Text_wide.jpg")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(Names(Path("out.old")), std::vector<std::string>{"Text_wide.jpg"});

  // The disk fills up while the encoder writes (a file-size limit fails writes as a full disk
  // does, inside our own folder).
  TestImage big;
  // The rows take 256 * 256 * 3 = 196608 bytes, far beyond the 4096 allowed below, so the write
  // must fail partway.
  ASSERT_TRUE(big.CreateDib(256, 256, 24, gdi::BI_RGB, nullptr, 0));
  WriteFile(Path("out.old/Text_full.bmp"), Bytes{'o', 'l', 'd'});
  struct rlimit old_limit {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
  struct rlimit limit = old_limit;
  // Only the soft limit is lowered; the hard limit stays, so the process may raise the soft one
  // again.
  limit.rlim_cur = 4096;
  // By default this signal ends the process. Ignored, it lets the write return an error that Save
  // can report.
  void (*old_handler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  // The result is kept and checked only after the limit and handler are back, since both act on
  // the whole process and the checks and later tests need them normal.
  const HRESULT full = big.Save(Path("out.old/Text_full.bmp").c_str(), codec::kGuidNull);
  ::setrlimit(RLIMIT_FSIZE, &old_limit);
  ::signal(SIGXFSZ, old_handler);
  EXPECT_HR(E_FAIL, full);
  EXPECT_EQ(ReadFile(Path("out.old/Text_full.bmp")), (Bytes{'o', 'l', 'd'}));
  EXPECT_EQ(Names(Path("out.old")), (std::vector<std::string>{"Text_full.bmp", "Text_wide.jpg"}));

  // The rename fails: a folder holds the final name.
  ASSERT_EQ(::mkdir(Path("out.old/Text_a.bmp").c_str(), 0700), 0);
  // A file cannot be renamed over a folder, so this failure comes at the last step, when the
  // temporary file is already complete.
  EXPECT_HR(E_FAIL, image_.Save(Path("out.old/Text_a.bmp").c_str(), codec::kGuidNull));
  EXPECT_EQ(Names(Path("out.old")), (std::vector<std::string>{"Text_a.bmp", "Text_full.bmp", "Text_wide.jpg"}));
  // The temporary file must not have been moved into the folder instead.
  EXPECT_TRUE(Names(Path("out.old/Text_a.bmp")).empty());
}

TEST_F(SaveFile, ReplacesAnExistingFileWholeWithTheUmasksMode) {
  const std::string path = Path("out.old/Text_a.bmp");
  WriteFile(path, Bytes{'o', 'l', 'd'});
  // A second name for the old file: it keeps the old content only if the save renamed a new
  // file over the name instead of rewriting the old file in place.
  ASSERT_EQ(::link(path.c_str(), Path("old_copy").c_str()), 0);
  const mode_t saved_mask = ::umask(027);
  // Held until the mask is restored, because a fatal check returns at once and would leave 027 to
  // later tests.
  const HRESULT result = image_.Save(path.c_str(), codec::kGuidNull);
  ::umask(saved_mask);
  ASSERT_HR_OK(result);
  EXPECT_EQ(ReadFile(Path("old_copy")), (Bytes{'o', 'l', 'd'}));
  ExpectSameRows(path, image_);
  struct stat info;
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // 0666 without the bits of 027 is 0640. A file left with the 0600 that mkstemp gives would fail
  // here.
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(Names(Path("out.old")), std::vector<std::string>{"Text_a.bmp"});
}

// Saves of a batch leave their folders to the batch: each copy is whole under its name at once,
// and each folder is synced once however many copies went into it.
TEST_F(SaveFile, ABatchSyncsEachFolderOnce) {
  FolderSyncs folders;
  const auto write = [](const Bytes& bytes) {
    // The bytes are captured by copy, so the writer does not depend on the argument it was made
    // from. A short write counts as a failure.
    return [bytes](int fd, int*) {
      return ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) ? codec::Status::Ok
                                                                                            : codec::Status::Win32Error;
    };
  };
  // Folder a is used, left for b and used again, so four copies must still count as two folders.
  const std::pair<const char*, Bytes> copies[] = {
      {"a/one", {1, 2, 3}}, {"a/two", {4}}, {"b/three", {5, 6}}, {"a/four", {7, 8, 9, 10}}};
  for (const auto& [name, bytes] : copies) {
    SCOPED_TRACE(name);
    const std::string path = Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    ASSERT_HR_OK(SaveAtomically(path, write(bytes), nullptr, true, &folders));
    EXPECT_EQ(ReadFile(path), bytes);
  }
  EXPECT_EQ(Names(Path("a")), (std::vector<std::string>{"four", "one", "two"}));
  EXPECT_EQ(folders.SyncAll(), 2);
  // SyncAll forgets the folders it has synced, so a second call finds nothing to do.
  EXPECT_EQ(folders.SyncAll(), 0);
  // Through the image's own save, as a run's passes save.
  SaveOptions options;
  options.Folders = &folders;
  ASSERT_HR_OK(image_.Save(Path("b/Text_a.bmp").c_str(), codec::kGuidNull, nullptr, &options));
  ExpectSameRows(Path("b/Text_a.bmp"), image_);
  // Folder b was synced above, yet a new save into it must record it again.
  EXPECT_EQ(folders.SyncAll(), 1);
}

TEST_F(SaveFile, KeepsLayoutPaletteAndAlpha) {
  BmpRecipe indexed;
  indexed.width = 4, indexed.height = 1, indexed.bit_count = 8;
  // Grey steps without carry between the channels: entry 5 is 0x4B4B4B and entry 15 is 0xE1E1E1.
  for (std::uint32_t i = 0; i < 16; ++i) indexed.palette.push_back(i * 0x0F0F0F);
  indexed.rows_bottom_up = {{0, 5, 9, 15}};
  BmpRecipe argb;
  argb.width = 2, argb.height = 1, argb.bit_count = 32, argb.compression = 3, argb.header_size = 108;
  argb.masks[0] = 0xFF0000, argb.masks[1] = 0xFF00, argb.masks[2] = 0xFF, argb.masks[3] = 0xFF000000;
  // Read as little-endian values through the masks, each pixel is blue, green, red, alpha: the
  // first has blue 10, green 20, red 30 and alpha 0x80.
  argb.rows_bottom_up = {{10, 20, 30, 0x80, 40, 50, 60, 0xFF}};
  BmpRecipe rgb565;
  rgb565.width = 2, rgb565.height = 1, rgb565.bit_count = 16, rgb565.compression = 3;
  rgb565.masks[0] = 0xF800, rgb565.masks[1] = 0x07E0, rgb565.masks[2] = 0x001F;
  // The low byte comes first: 0x00, 0xF8 is 0xF800, full red, and 0xE0, 0x07 is 0x07E0, full
  // green.
  rgb565.rows_bottom_up = {{0x00, 0xF8, 0xE0, 0x07}};
  struct Case { const char* name; BmpRecipe recipe; const char* out; };
  const Case cases[] = {{"8-bit", indexed, "i.bmp"}, {"ARGB to BMP", argb, "a.bmp"}, {"ARGB to PNG", argb, "a.png"},
                        {"5-6-5", rgb565, "c.bmp"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile(Path("in"), MakeBmp(c.recipe));
    CRasterImage original;
    ASSERT_HR_OK(original.Load(Path("in").c_str()));
    ASSERT_HR_OK(original.Save(Path(c.out).c_str(), codec::kGuidNull));
    ExpectSameRows(Path(c.out), original);
    // Rows of 8-bit pictures hold only palette indexes, so equal rows do not prove equal colours;
    // the table is compared as well.
    if (c.recipe.bit_count == 8) {
      CRasterImage copy;
      ASSERT_HR_OK(copy.Load(Path(c.out).c_str()));
      for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(copy.GetBitmapHandle()->ColorTable()[i].rgbRed, original.GetBitmapHandle()->ColorTable()[i].rgbRed) << i;
      }
    }
  }
}

TEST_F(SaveFile, CarriesTheLoadedMetadata) {
  TestImage image;
  ASSERT_HR_OK(image.Load(Path("source.bmp").c_str()));
  const std::string xmp = "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF/></x:xmpmeta>";
  // Set after Load, so the text in the saved file can only come from the metadata the image object
  // carries.
  image.MutableMetadata().xmp.assign(xmp.begin(), xmp.end());
  ASSERT_HR_OK(image.Save(Path("with_xmp.png").c_str(), codec::kGuidNull));
  CRasterImage copy;
  ASSERT_HR_OK(copy.Load(Path("with_xmp.png").c_str()));
  EXPECT_EQ(std::string(copy.GetMetadata().xmp.begin(), copy.GetMetadata().xmp.end()), xmp);
}

TEST(SavePartialName, TellsWhatItIsAndFitsTheNameLimit) {
  // The temporary name stays in the target's folder, since a rename works only within one file
  // system.
  EXPECT_EQ(PartialFileTemplate("/out/Text_a.jpg"), "/out/.Text_a.jpg.pictora-partial-XXXXXX");
  EXPECT_EQ(PartialFileTemplate("Text_a.jpg"), ".Text_a.jpg.pictora-partial-XXXXXX");
  const std::string long_name(255, 'n');
  const std::string partial = PartialFileTemplate("/out/" + long_name);
  // "/out/" takes 5 characters, and the rest must fit the usual limit of 255 for one name.
  EXPECT_EQ(partial.size() - 5, 255u);
  // The 23-character ending survives whole, because mkstemp needs the six X at the very end; the
  // long name is what gets cut.
  EXPECT_EQ(partial.substr(partial.size() - 23), ".pictora-partial-XXXXXX");
}

}  // namespace
}  // namespace image_test
