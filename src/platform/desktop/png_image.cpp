// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/png_image.h"

#include <png.h>

namespace png {
QByteArray encode(const QImage& source) {
  if (source.isNull()) return {};
  const QImage image = source.convertToFormat(QImage::Format_RGBA8888);

  png_image description{};
  description.version = PNG_IMAGE_VERSION;
  description.width = png_uint_32(image.width());
  description.height = png_uint_32(image.height());
  description.format = PNG_FORMAT_RGBA;
  const auto stride = png_int_32(image.bytesPerLine());  // in components: one byte each here

  // The first call sizes the buffer, the second fills it.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&description, nullptr, &size, 0, image.constBits(), stride, nullptr)) return {};
  QByteArray out(qsizetype(size), Qt::Uninitialized);
  if (!png_image_write_to_memory(&description, out.data(), &size, 0, image.constBits(), stride, nullptr)) {
    png_image_free(&description);
    return {};
  }
  out.truncate(qsizetype(size));
  return out;
}
}  // namespace png
