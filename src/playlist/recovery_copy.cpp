// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/recovery_copy.h"

#include <QDir>
#include <QFile>

#include "platform/errors.h"
#include "platform/files/whole_file_save.h"
#include "platform/desktop/xdg_key_files.h"

namespace recovery_copy {

// Keeps one unsaved playlist in a folder as two files, its entries and the name of its own file.
// The entries file alone decides whether a copy exists, which is why it is written last and
// removed first.
QString defaultFolder() { return xdg::stateHome() + QStringLiteral("/mirtel-quorin"); }
QString listPath(const QString& folder) { return folder + QStringLiteral("/unsaved-playlist.qrl"); }
QString originPath(const QString& folder) { return folder + QStringLiteral("/unsaved-playlist.origin"); }

void write(const QString& folder, const QByteArray& listBytes, const QString& listFile) {
  // mkpath also succeeds when the folder is already there.
  if (!QDir().mkpath(folder)) throw errors::cannotCreateFile(listPath(folder));
  // The name goes first: a copy is only offered once its list is complete.
  if (saveWholeFile(originPath(folder), listFile.toUtf8())) throw errors::cannotCreateFile(originPath(folder));
  if (saveWholeFile(listPath(folder), listBytes)) throw errors::cannotCreateFile(listPath(folder));
}

// An empty folder name means no copy; without this test the path would point into the root
// directory.
bool exists(const QString& folder) { return !folder.isEmpty() && QFile::exists(listPath(folder)); }

std::optional<Kept> read(const QString& folder) {
  if (!exists(folder)) return std::nullopt;
  try {
    Kept kept{loadPlaylistFile(listPath(folder)), QString()};
    QFile origin(originPath(folder));
    // A missing origin file is no failure: listFile stays empty, as for a list that had no file.
    if (origin.open(QIODevice::ReadOnly)) kept.listFile = QString::fromUtf8(origin.readAll());
    return kept;
  } catch (const std::exception&) {
    // A damaged list counts as no copy, so callers need not catch its load error.
    return std::nullopt;
  }
}

void remove(const QString& folder) {
  QFile::remove(listPath(folder));
  QFile::remove(originPath(folder));
}

}  // namespace recovery_copy
