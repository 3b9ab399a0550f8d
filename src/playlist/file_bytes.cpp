#include "playlist/file_bytes.h"

#include <QFile>

#include "platform/errors.h"

QByteArray readFileBytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw errors::cannotOpenFile(path);
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw errors::cannotOpenFile(path);
  return bytes;
}
