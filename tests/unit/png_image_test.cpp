// SPDX-License-Identifier: GPL-3.0-or-later
// The program's icon is written as PNG through libpng: what Qt reads back
// is the same picture, pixel for pixel, translucent edges included.

#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>

#include "platform/desktop/pictures.h"
#include "platform/desktop/png_image.h"

namespace {

// Pixels alone: libpng marks the file as sRGB, which Qt keeps as the image's colour space.
QImage straight(const QImage& image) {
  QImage pixels = image.convertToFormat(QImage::Format_RGBA8888);
  pixels.setColorSpace(QColorSpace());
  return pixels;
}

TEST(PngImage, ReadsBackAsTheSamePicture) {
  QImage small(3, 2, QImage::Format_ARGB32);
  small.setPixel(0, 0, qRgba(255, 0, 0, 255));
  small.setPixel(1, 0, qRgba(0, 255, 0, 128));
  small.setPixel(2, 0, qRgba(0, 0, 255, 0));
  small.setPixel(0, 1, qRgba(10, 20, 30, 40));
  small.setPixel(1, 1, qRgba(255, 255, 255, 255));
  small.setPixel(2, 1, qRgba(0, 0, 0, 1));
  const QImage program = pictures::pixmap(pictures::Picture::Program, 128).toImage();
  for (const QImage& picture : {small, program}) {
    const QByteArray bytes = png::encode(picture);
    ASSERT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n"));
    QImage read;
    ASSERT_TRUE(read.loadFromData(bytes, "PNG"));
    EXPECT_EQ(straight(read), straight(picture)) << picture.width() << " px";
  }
  EXPECT_TRUE(png::encode(QImage()).isEmpty());
}

}  // namespace
