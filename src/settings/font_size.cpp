// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/font_size.h"

#include <QFontInfo>
#include <cmath>

namespace font_size {
// Whole points of a font; a pixel-sized font reports pointSize() as -1, so QFontInfo's resolved
// size is rounded.
int points(const QFont& font) {
  if (font.pointSize() >= 0) return font.pointSize();
  return int(std::lround(QFontInfo(font).pointSizeF()));
}
}  // namespace font_size
