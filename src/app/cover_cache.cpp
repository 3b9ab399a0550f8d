// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/cover_cache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "platform/media/media_tags.h"
#include "platform/files/whole_file_save.h"
#include "platform/desktop/xdg_key_files.h"

namespace cover_cache {

// Keeps each cover in a file named after a hash of its bytes, so tracks sharing a picture share
// one file and one URL.
QString folder() { return xdg::cacheHome() + QStringLiteral("/mirtel-quorin/covers"); }

QString urlFor(const MediaTags& tags) {
  if (tags.cover.isEmpty()) return {};
  const QString extension = tags.coverMimeType == QLatin1String("image/png") ? QStringLiteral("png") : QStringLiteral("jpg");
  // The 32 hex digits kept are the first 16 bytes of the hash.
  const QString name =
      QString::fromLatin1(QCryptographicHash::hash(tags.cover, QCryptographicHash::Sha256).toHex().left(32));
  const QString path = folder() + QLatin1Char('/') + name + QLatin1Char('.') + extension;
  // Named by its contents: a copy already there is the same picture.
  if (!QFileInfo::exists(path)) {
    // saveWholeFile gives a true value on failure; mkpath also succeeds when the folder already
    // exists.
    if (!QDir().mkpath(folder()) || saveWholeFile(path, tags.cover)) return {};
  }
  return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
}

}  // namespace cover_cache
