/* The floor of a stamping run: decode each picture whole and encode it again as pictora-cli
 * writes it, in one process, with no overlay, no atomic save and no folder search. What pictora
 * costs above this is its own overhead.
 *
 *   floor_recode [--quality Q] [--png-level L] OUT_DIR FILE...
 *
 * JPEG files (chosen by content): decoded to 24-bit BGR rows, encoded at quality Q (default 92)
 * with the source's luma sampling (2x2 is 4:2:0), standard Huffman tables and libjpeg's default
 * DCT; APP1 (EXIF, XMP) and APP2 (ICC) markers are carried. PNG files: decoded to 8-bit RGB or
 * RGBA rows, encoded at zlib level L (default 3) with libpng's default adaptive filters. Each
 * output is OUT_DIR/<name of the input>. One picture buffer serves every file and only grows,
 * as pictora's picture memory is reused from file to file.
 *
 * Exit status 0 when every file was written, 1 when one failed (its name and reason on stderr).
 */
#include <setjmp.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <jpeglib.h>
#include <png.h>

static unsigned char *picture;
static size_t picture_size;
static png_bytep *png_rows;
static size_t png_rows_count;

static unsigned char *PictureBuffer(size_t size) {
  if (size > picture_size) {
    free(picture);
    picture = malloc(size);
    picture_size = picture == NULL ? 0 : size;
  }
  return picture;
}

static png_bytep *RowPointers(size_t count) {
  if (count > png_rows_count) {
    free(png_rows);
    png_rows = malloc(sizeof(png_bytep) * count);
    png_rows_count = png_rows == NULL ? 0 : count;
  }
  return png_rows;
}

struct JpegError {
  struct jpeg_error_mgr pub;
  jmp_buf jump;
};

static void OnJpegError(j_common_ptr cinfo) {
  struct JpegError *error = (struct JpegError *)cinfo->err;
  (*cinfo->err->output_message)(cinfo);
  longjmp(error->jump, 1);
}

static int RecodeJpeg(FILE *in, FILE *out, int quality) {
  struct jpeg_decompress_struct d;
  struct jpeg_compress_struct c;
  struct JpegError error;
  memset(&d, 0, sizeof d);
  memset(&c, 0, sizeof c);
  d.err = c.err = jpeg_std_error(&error.pub);
  error.pub.error_exit = OnJpegError;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&d);
    jpeg_destroy_compress(&c);
    return 0;
  }
  jpeg_create_decompress(&d);
  jpeg_create_compress(&c);
  jpeg_stdio_src(&d, in);
  jpeg_save_markers(&d, JPEG_APP0 + 1, 0xFFFF);
  jpeg_save_markers(&d, JPEG_APP0 + 2, 0xFFFF);
  jpeg_read_header(&d, TRUE);
  const int grey = d.num_components == 1;
  d.out_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGR;
  jpeg_start_decompress(&d);
  const size_t stride = (size_t)d.output_width * d.output_components;
  unsigned char *pixels = PictureBuffer(stride * d.output_height);
  if (pixels == NULL) {
    fprintf(stderr, "floor_recode: out of memory\n");
    jpeg_destroy_decompress(&d);
    jpeg_destroy_compress(&c);
    return 0;
  }
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = pixels + stride * d.output_scanline;
    jpeg_read_scanlines(&d, &row, 1);
  }

  jpeg_stdio_dest(&c, out);
  c.image_width = d.output_width;
  c.image_height = d.output_height;
  c.input_components = d.output_components;
  c.in_color_space = d.out_color_space;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  if (!grey && d.comp_info[0].h_samp_factor <= 2 && d.comp_info[0].v_samp_factor <= 2) {
    c.comp_info[0].h_samp_factor = d.comp_info[0].h_samp_factor;
    c.comp_info[0].v_samp_factor = d.comp_info[0].v_samp_factor;
  }
  c.optimize_coding = FALSE;
  jpeg_start_compress(&c, TRUE);
  for (jpeg_saved_marker_ptr m = d.marker_list; m != NULL; m = m->next)
    jpeg_write_marker(&c, m->marker, m->data, m->data_length);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = pixels + stride * c.next_scanline;
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_finish_decompress(&d);
  jpeg_destroy_compress(&c);
  jpeg_destroy_decompress(&d);
  return 1;
}

static void OnPngError(png_structp png, png_const_charp message) {
  fprintf(stderr, "floor_recode: %s\n", message);
  png_longjmp(png, 1);
}

/* Allocates nothing of its own that a jump back from libpng could leave behind. */
static int RecodePng(FILE *in, FILE *out, int level) {
  png_structp r = png_create_read_struct(PNG_LIBPNG_VER_STRING, NULL, OnPngError, NULL);
  png_infop r_info = png_create_info_struct(r);
  png_structp w = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, OnPngError, NULL);
  png_infop w_info = png_create_info_struct(w);
  volatile int ok = 0;
  if (r == NULL || r_info == NULL || w == NULL || w_info == NULL) goto done;
  if (setjmp(png_jmpbuf(r))) goto done;
  if (setjmp(png_jmpbuf(w))) goto done;
  png_init_io(r, in);
  png_read_info(r, r_info);
  png_set_expand(r);
  png_set_strip_16(r);
  png_set_gray_to_rgb(r);
  png_set_interlace_handling(r);
  png_read_update_info(r, r_info);
  const png_uint_32 width = png_get_image_width(r, r_info);
  const png_uint_32 height = png_get_image_height(r, r_info);
  const int channels = png_get_channels(r, r_info);
  const size_t stride = png_get_rowbytes(r, r_info);
  unsigned char *pixels = PictureBuffer(stride * height);
  if (pixels == NULL) png_error(r, "out of memory");
  png_bytep *rows = RowPointers(height);
  if (rows == NULL) png_error(r, "out of memory");
  for (png_uint_32 y = 0; y < height; ++y) rows[y] = pixels + stride * y;
  png_read_image(r, rows);
  png_read_end(r, NULL);

  png_init_io(w, out);
  png_set_compression_level(w, level);
  png_set_IHDR(w, w_info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(w, w_info);
  for (png_uint_32 y = 0; y < height; ++y) png_write_row(w, pixels + stride * y);
  png_write_end(w, w_info);
  ok = 1;
done:
  png_destroy_read_struct(&r, &r_info, NULL);
  png_destroy_write_struct(&w, &w_info);
  return ok;
}

int main(int argc, char **argv) {
  int quality = 92, level = 3, i = 1;
  for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (strcmp(argv[i], "--quality") == 0) quality = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "--png-level") == 0) level = atoi(argv[i + 1]);
    else break;
  }
  if (argc - i < 2 || quality < 1 || quality > 100 || level < 0 || level > 9) {
    fprintf(stderr, "usage: floor_recode [--quality 1..100] [--png-level 0..9] OUT_DIR FILE...\n");
    return 2;
  }
  const char *out_dir = argv[i++];
  int status = 0;
  for (; i < argc; ++i) {
    const char *name = strrchr(argv[i], '/');
    name = name == NULL ? argv[i] : name + 1;
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", out_dir, name);
    FILE *in = fopen(argv[i], "rb");
    FILE *out = in == NULL ? NULL : fopen(path, "wb");
    if (out != NULL) setvbuf(out, NULL, _IOFBF, 64 * 1024);  /* pictora writes through 64 KB too */
    unsigned char magic[8] = {0};
    int ok = out != NULL && fread(magic, 1, sizeof magic, in) == sizeof magic;
    if (ok) {
      rewind(in);
      if (magic[0] == 0xFF && magic[1] == 0xD8) ok = RecodeJpeg(in, out, quality);
      else if (png_sig_cmp(magic, 0, sizeof magic) == 0) ok = RecodePng(in, out, level);
      else ok = 0;
    }
    if (out != NULL && fclose(out) != 0) ok = 0;
    if (in != NULL) fclose(in);
    if (!ok) {
      fprintf(stderr, "floor_recode: %s was not recoded\n", argv[i]);
      status = 1;
    }
  }
  free(picture);
  free(png_rows);
  return status;
}
