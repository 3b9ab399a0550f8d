#include "app/start_mode.h"

#include <QList>

namespace start_mode {
int forArgument(const QString& argument) {
  if (argument.endsWith(QStringLiteral("qrl"))) return Playlist;
  // Characters, not UTF-16 units: a non-BMP character counts once.
  if (argument.toUcs4().size() >= 5) return Media;
  return Normal;
}
}  // namespace start_mode
