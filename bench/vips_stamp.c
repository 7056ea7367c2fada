/* libvips stamping every picture in one process, as a libvips user would write it, so that the
 * comparison times libvips's own work and not process starts.
 *
 *   vips_stamp [--quality Q] [--png-level L] OUT_DIR OVERLAY MODE FILE...
 *
 * MODE "center": OVERLAY (an RGBA picture, its alpha already holding the transparency) goes
 * over the centre of each picture; "tile": repeated from the top-left corner over the whole
 * picture. OVERLAY "text:FONTFILE:FONT:ALPHA:TEXT" instead renders TEXT in white with
 * libvips's own text operation (FONT a Pango description such as "AR PL UKai CN 36", at 96 dpi)
 * and multiplies its mask by ALPHA. Outputs go to OUT_DIR/<name of the input>: JPEG at quality Q
 * (default 92) with 4:2:0 sampling and standard Huffman tables, PNG at zlib level L (default 3)
 * with adaptive filters, metadata kept. Threads: libvips's own (VIPS_CONCURRENCY).
 *
 * Exit status 0 when every file was written, 1 when one failed (its name and reason on stderr).
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vips/vips.h>

/* Renders "FONTFILE:FONT:ALPHA:TEXT" as a white RGBA picture held in memory. */
static VipsImage *RenderText(const char *description) {
  char *copy = g_strdup(description);
  char *fontfile = copy;
  char *font = strchr(fontfile, ':');
  char *alpha = font == NULL ? NULL : strchr(++font, ':');
  char *text = alpha == NULL ? NULL : strchr(++alpha, ':');
  if (text == NULL) {
    g_free(copy);
    return NULL;
  }
  font[-1] = alpha[-1] = *text++ = '\0';
  VipsImage *result = NULL;
  VipsImage *t[5] = {NULL};
  if (vips_text(&t[0], text, "fontfile", fontfile, "font", font, "dpi", 96, NULL) == 0 &&
      vips_linear1(t[0], &t[1], atof(alpha), 0.0, "uchar", TRUE, NULL) == 0 &&
      vips_black(&t[2], t[0]->Xsize, t[0]->Ysize, "bands", 3, NULL) == 0 &&
      vips_linear1(t[2], &t[3], 1.0, 255.0, "uchar", TRUE, NULL) == 0 &&
      vips_bandjoin2(t[3], t[1], &t[4], NULL) == 0) {
    result = vips_image_copy_memory(t[4]);
    if (result != NULL) result->Type = VIPS_INTERPRETATION_sRGB;
  }
  for (int i = 0; i < 5; ++i)
    if (t[i] != NULL) g_object_unref(t[i]);
  g_free(copy);
  return result;
}

static VipsImage *LoadOverlay(const char *source) {
  if (strncmp(source, "text:", 5) == 0) return RenderText(source + 5);
  VipsImage *file = vips_image_new_from_file(source, NULL);
  if (file == NULL) return NULL;
  VipsImage *memory = vips_image_copy_memory(file);
  g_object_unref(file);
  return memory;
}

/* Stamps one picture; the base is read once, top to bottom. A centred overlay goes through
 * composite, which blends only where the overlay lies; the tiled one covers the whole picture,
 * where ifthenelse's blend of the colour through the alpha is libvips's quicker path (8-bit,
 * where composite works in floating point: 2.7x its time on the photographs). */
static int StampFile(const char *path, const char *out_path, VipsImage *overlay, VipsImage *colour,
                     VipsImage *alpha, int tile, int quality, int level) {
  VipsImage *t[6] = {NULL};
  VipsImage *stamped = NULL;
  int ok = 0;
  t[0] = vips_image_new_from_file(path, "access", VIPS_ACCESS_SEQUENTIAL, NULL);
  if (t[0] == NULL) goto done;
  const int width = t[0]->Xsize, height = t[0]->Ysize;
  if (tile) {
    const int across = (width + colour->Xsize - 1) / colour->Xsize;
    const int down = (height + colour->Ysize - 1) / colour->Ysize;
    if (vips_replicate(colour, &t[1], across, down, NULL) != 0 ||
        vips_crop(t[1], &t[2], 0, 0, width, height, NULL) != 0 ||
        vips_replicate(alpha, &t[3], across, down, NULL) != 0 ||
        vips_crop(t[3], &t[4], 0, 0, width, height, NULL) != 0 ||
        vips_ifthenelse(t[4], t[2], t[0], &t[5], "blend", TRUE, NULL) != 0)
      goto done;
    stamped = t[5];
  } else {
    /* The composite adds an alpha band; over an opaque base the result stays opaque. */
    if (vips_composite2(t[0], overlay, &t[1], VIPS_BLEND_MODE_OVER, "x", (width - overlay->Xsize) / 2, "y",
                        (height - overlay->Ysize) / 2, NULL) != 0 ||
        vips_extract_band(t[1], &t[2], 0, "n", t[0]->Bands, NULL) != 0)
      goto done;
    stamped = t[2];
  }
  const char *dot = strrchr(out_path, '.');
  if (dot != NULL && g_ascii_strcasecmp(dot, ".png") == 0)
    ok = vips_pngsave(stamped, out_path, "compression", level, "filter", VIPS_FOREIGN_PNG_FILTER_ALL,
                      NULL) == 0;
  else
    ok = vips_jpegsave(stamped, out_path, "Q", quality, "optimize_coding", FALSE, "subsample_mode",
                       VIPS_FOREIGN_SUBSAMPLE_ON, NULL) == 0;
done:
  for (int i = 0; i < 6; ++i)
    if (t[i] != NULL) g_object_unref(t[i]);
  return ok;
}

int main(int argc, char **argv) {
  if (VIPS_INIT(argv[0])) vips_error_exit(NULL);
  /* Each picture is read once: nothing is worth keeping in the operation cache. */
  vips_cache_set_max(0);
  int quality = 92, level = 3, i = 1;
  for (; i + 1 < argc && strncmp(argv[i], "--", 2) == 0; i += 2) {
    if (strcmp(argv[i], "--quality") == 0) quality = atoi(argv[i + 1]);
    else if (strcmp(argv[i], "--png-level") == 0) level = atoi(argv[i + 1]);
    else break;
  }
  if (argc - i < 4 || quality < 1 || quality > 100 || level < 0 || level > 9 ||
      (strcmp(argv[i + 2], "center") != 0 && strcmp(argv[i + 2], "tile") != 0)) {
    fprintf(stderr,
            "usage: vips_stamp [--quality 1..100] [--png-level 0..9] OUT_DIR OVERLAY center|tile FILE...\n");
    return 2;
  }
  const char *out_dir = argv[i];
  VipsImage *overlay = LoadOverlay(argv[i + 1]);
  const int tile = strcmp(argv[i + 2], "tile") == 0;
  VipsImage *bands[2] = {NULL}, *colour = NULL, *alpha = NULL;
  if (overlay != NULL && overlay->Bands == 4 && vips_extract_band(overlay, &bands[0], 0, "n", 3, NULL) == 0 &&
      vips_extract_band(overlay, &bands[1], 3, NULL) == 0) {
    colour = vips_image_copy_memory(bands[0]);
    alpha = vips_image_copy_memory(bands[1]);
  }
  if (colour == NULL || alpha == NULL) {
    fprintf(stderr, "vips_stamp: no RGBA overlay from %s: %s\n", argv[i + 1], vips_error_buffer());
    return 1;
  }
  int status = 0;
  for (i += 3; i < argc; ++i) {
    const char *name = strrchr(argv[i], '/');
    name = name == NULL ? argv[i] : name + 1;
    char *out_path = g_build_filename(out_dir, name, NULL);
    if (!StampFile(argv[i], out_path, overlay, colour, alpha, tile, quality, level)) {
      fprintf(stderr, "vips_stamp: %s was not stamped: %s\n", argv[i], vips_error_buffer());
      vips_error_clear();
      status = 1;
    }
    g_free(out_path);
  }
  g_object_unref(colour);
  g_object_unref(alpha);
  g_object_unref(bands[0]);
  g_object_unref(bands[1]);
  g_object_unref(overlay);
  vips_shutdown();
  return status;
}
