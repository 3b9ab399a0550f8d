// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_mode.h"

#include <QList>

namespace start_mode {
StartMode forArgument(const QString& argument) {
  if (argument.endsWith(QStringLiteral("qrl"))) return StartMode::Playlist;
  // Characters, not UTF-16 units: a non-BMP character counts once.
  if (argument.toUcs4().size() >= 5) return StartMode::Media;
  return StartMode::Normal;
}
}  // namespace start_mode
