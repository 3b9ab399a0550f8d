// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The copy of a changed playlist kept when the session ended without a save
// question: the entries as a .qrl file and, beside it, the name of the file
// the list belonged to. Never written over the user's own file.

#include <QString>
#include <QStringList>
#include <optional>

#include "playlist/playlist_load.h"

namespace recovery_copy {

// $XDG_STATE_HOME/mirtel-quorin (default ~/.local/state/mirtel-quorin).
QString defaultFolder();

QString listPath(const QString& folder);    // the kept entries
QString originPath(const QString& folder);  // the name of the list's own file

// Throws "Cannot create file" when either file cannot be written; creates the folder.
void write(const QString& folder, const QByteArray& listBytes, const QString& listFile);

struct Kept {
  LoadedPlaylist list;
  QString listFile;  // empty for a list that had no file
};
// Nothing when no copy is kept or it cannot be read.
std::optional<Kept> read(const QString& folder);
bool exists(const QString& folder);
void remove(const QString& folder);

}  // namespace recovery_copy
