// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/end_margin.h"

#include <QList>

namespace end_margin {
// Timer1Timer ends the medium once the bar's maximum less its value falls below this result: for
// 40, at 39 left but not at 40.
uint8_t forPath(const QString& path) {
  // Characters, not UTF-16 units: a non-BMP character counts once.
  const QList<uint> chars = path.toUcs4();
  // A path under three characters is taken whole, keeping the start from going negative; it
  // matches no kind and gets 50.
  const qsizetype from = chars.size() > 3 ? chars.size() - 3 : 0;
  const QString key = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()) + from, chars.size() - from).toLower();
  if (key == QLatin1String("mp3") || key == QLatin1String("wma") || key == QLatin1String("ogg")) return 40;
  if (key == QLatin1String("wav") || key == QLatin1String("dat")) return 5;
  if (key == QLatin1String("avi") || key == QLatin1String("mpg")) return 5;
  if (key == QLatin1String("mid") || key == QLatin1String("rmi")) return 1;
  return 50;
}
}  // namespace end_margin
