// JpegRowReader gives, a few rows at a time, the rows DecodeJpegFile gives the whole picture,
// for every kind of colour file it opens.
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "codec/jpeg_writer.h"
#include "platform/codec/format_codecs.h"
#include "platform/codec/jpeg_row_reader.h"

namespace {

using codeclibs_test::Bytes;

// One picture to write and read back; width and height are what the reader must report even when
// the file is cut.
struct RowsCase {
  const char* name;
  codeclibs_test::JpegRecipe recipe;
  int width, height;
  int cut_percent;  // the file cut to this share of its bytes (100: whole)
};

TEST(JpegRows, RowsAreThoseOfTheWholeDecode) {
  using codeclibs_test::Recipe;
  codeclibs_test::JpegRecipe restarts = Recipe(JCS_RGB, JCS_YCbCr, 2);
  // At 4:2:0 an MCU is 16 pixels wide, so 250 columns make 16 MCUs a row and a restart every 7
  // falls mid-row.
  restarts.restart_blocks = 7;
  codeclibs_test::JpegRecipe per_component = Recipe(JCS_RGB, JCS_YCbCr, 1);
  // No row has all its colours until the last component's scan has been read.
  per_component.scan_per_component = true;
  const RowsCase cases[] = {
      {"4:2:0, odd size", Recipe(JCS_RGB, JCS_YCbCr, 2), 333, 211, 100},
      {"4:4:4", Recipe(JCS_RGB, JCS_YCbCr, 1), 160, 97, 100},
      {"stored as RGB", Recipe(JCS_RGB, JCS_RGB, 1), 90, 50, 100},
      {"progressive", Recipe(JCS_RGB, JCS_YCbCr, 2, true), 301, 150, 100},
      {"restart markers", restarts, 250, 133, 100},
      {"a scan per component", per_component, 120, 77, 100},
      {"cut short", Recipe(JCS_RGB, JCS_YCbCr, 2), 333, 211, 40},
  };
  const std::string path = (std::filesystem::temp_directory_path() / "pictora-jpeg-rows.jpg").string();
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = codeclibs_test::TexturedJpeg(c.recipe, c.width, c.height);
    bytes.resize(bytes.size() * static_cast<std::size_t>(c.cut_percent) / 100);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is opened below.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    std::unique_ptr<codec::Bitmap> whole;
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    // The cut file must decode with Ok too, so its rows are the reference even past the point
    // where the data stops.
    ASSERT_EQ(codec::DecodeJpegFile(fd, bytes.size(), false, &whole), codec::Status::Ok);
    ::close(fd);

    codec::JpegRowReader reader;
    ASSERT_EQ(reader.Open(path.c_str()), codec::Status::Ok);
    ASSERT_EQ(reader.Width(), c.width);
    ASSERT_EQ(reader.Height(), c.height);
    EXPECT_EQ(reader.Metadata().jpeg_quality, whole->Metadata().jpeg_quality);
    EXPECT_EQ(reader.Metadata().jpeg_h_sampling, whole->Metadata().jpeg_h_sampling);
    // Uneven runs of rows, across the decoder's own row groups.
    const std::size_t row_bytes = static_cast<std::size_t>(c.width) * 3;
    std::vector<std::uint8_t> rows(row_bytes * 17);
    int y = 0;
    // The run lengths go 1, 6, 15, 12, 13, 2, 11 and on through each value from 1 to 16 before
    // repeating, so the 17-row buffer is never overrun.
    for (int run = 1; y < c.height; run = run * 5 % 16 + 1) {
      // The last run is clipped to the rows left: with 50 rows, six runs reach row 49 and the
      // next, 11, becomes 1.
      const int count = std::min(run, c.height - y);
      std::vector<std::uint8_t*> pointers;
      for (int i = 0; i < count; ++i) pointers.push_back(rows.data() + row_bytes * static_cast<std::size_t>(i));
      ASSERT_EQ(reader.ReadRows(pointers.data(), count), codec::Status::Ok) << "row " << y;
      // Only the pixel bytes are compared, not the bitmap's row padding.
      for (int i = 0; i < count; ++i)
        ASSERT_EQ(std::memcmp(pointers[static_cast<std::size_t>(i)], whole->Row(y + i), row_bytes), 0)
            << "row " << y + i;
      y += count;
    }
    // All rows are read by now, so asking for one more must be refused.
    std::uint8_t* past = rows.data();
    EXPECT_EQ(reader.ReadRows(&past, 1), codec::Status::InvalidParameter);
  }
  std::filesystem::remove(path);
}

}  // namespace
