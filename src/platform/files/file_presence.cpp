// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_presence.h"

#include <QDir>
#include <QFile>
#include <sys/stat.h>

#include "platform/files/text_codec.h"

// Asks lstat about the encoded absolute path, so a dangling link is present, while any failure,
// even a folder that denies access, means absent.
bool LstatFilePresence::isPresent(const QString& path) const {
  if (path.isEmpty()) return false;
  const QByteArray absolute = text::encodeFileName(QDir::current().absoluteFilePath(path));
  if (absolute.contains('\0')) return false;
  struct stat info;
  return ::lstat(absolute.constData(), &info) == 0;
}
