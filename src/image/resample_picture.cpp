#include <pixman.h>

#include <memory>
#include <new>

#include "image/premultiplied_picture.h"

namespace {

struct ImageDeleter {
  void operator()(pixman_image_t* image) const { pixman_image_unref(image); }
};
using Image = std::unique_ptr<pixman_image_t, ImageDeleter>;

}  // namespace

bool ResamplePicture(const PremultipliedPicture& source, int width, int height, PremultipliedPicture* out) {
  if (source.Width <= 0 || source.Height <= 0 || width <= 0 || height <= 0) return false;
  PremultipliedPicture result;
  result.Width = width;
  result.Height = height;
  try {
    result.Pixels.resize(static_cast<std::size_t>(width) * height);
  } catch (const std::bad_alloc&) {
    return false;
  }
  // pixman reads its source through the transform from destination to source coordinates, and
  // never writes it.
  Image from(pixman_image_create_bits(PIXMAN_a8r8g8b8, source.Width, source.Height,
                                      const_cast<std::uint32_t*>(source.Pixels.data()), source.Width * 4));
  Image to(pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, result.Pixels.data(), width * 4));
  if (!from || !to) return false;
  const double scale_x = static_cast<double>(source.Width) / width;
  const double scale_y = static_cast<double>(source.Height) / height;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(scale_x), pixman_double_to_fixed(scale_y));
  pixman_image_set_transform(from.get(), &transform);
  pixman_image_set_repeat(from.get(), PIXMAN_REPEAT_PAD);

  // Shrinking: a box the size of one new pixel over the old pixels taken as boxes, which is the
  // mean of what the new pixel covers. Growing: the cubic through the old pixels, sampled at the
  // new pixels' centres.
  const bool shrinks = scale_x > 1 || scale_y > 1;
  const pixman_kernel_t reconstruct = shrinks ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_CUBIC;
  const pixman_kernel_t sample = shrinks ? PIXMAN_KERNEL_BOX : PIXMAN_KERNEL_IMPULSE;
  int count = 0;
  pixman_fixed_t* parameters = pixman_filter_create_separable_convolution(
      &count, pixman_double_to_fixed(scale_x > 1 ? scale_x : 1), pixman_double_to_fixed(scale_y > 1 ? scale_y : 1),
      reconstruct, reconstruct, sample, sample, 4, 4);
  if (!parameters) return false;
  const bool filtered = pixman_image_set_filter(from.get(), PIXMAN_FILTER_SEPARABLE_CONVOLUTION, parameters, count);
  free(parameters);
  if (!filtered) return false;
  pixman_image_composite32(PIXMAN_OP_SRC, from.get(), nullptr, to.get(), 0, 0, 0, 0, 0, 0, width, height);
  *out = std::move(result);
  return true;
}
