// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A picture as PNG bytes, written through libpng instead of Qt's image writer: that one loads
// every image-format plugin (SVG, JPEG, GIF ...) to ask whether one of them
// writes PNG better, which costs a start that writes the program's icon.

#include <QByteArray>
#include <QImage>

namespace png {
// 8-bit RGBA, not interlaced; an empty array for a null image.
QByteArray encode(const QImage& image);
}  // namespace png
