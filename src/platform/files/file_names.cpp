// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files/file_names.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QUrl>

#include "platform/files/text_codec.h"

namespace file_names {

// Opens files by the exact bytes of their names and brings paths and URLs into the text form that
// keeps those bytes.
bool openForReading(QFile& file, const QString& path) {
  const QByteArray name = text::encodeFileName(path);
  // The system call stops at a NUL, so such a name would open a shorter path.
  if (name.isEmpty() || name.contains('\0')) return false;
  const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // QFile closes fd from here on, but only if this open succeeds.
  if (file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) return true;
  ::close(fd);
  return false;
}

QString absoluteClean(const QString& path) { return QDir::cleanPath(QDir::current().absoluteFilePath(path)); }

QString localFileOfUrl(const QUrl& url) {
  if (!url.isLocalFile() || (!url.host().isEmpty() && url.host() != QLatin1String("localhost"))) return url.toLocalFile();
  // "%FF" becomes the byte 0xFF, held as U+DCFF.
  return text::decodeFileName(QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()));
}

}  // namespace file_names
