// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Replacing a file's contents without ever leaving a broken file.
//
// Where the folder may be written, the bytes go to a temporary file beside
// it, which is renamed over it once complete and synced. The temporary is
// hidden and named after the file: ".list.qrl.quorin-XXXXXX". One left behind
// by a killed save is removed at the next save of that file; one that a
// running save holds (it is locked) is left alone. A full disk or a kill
// leaves the file exactly as it was, or (after the rename) the new one.
//
// Where the folder may not be written but the file may, the file is written
// in place, never emptied first: the space for the new contents is reserved
// before any byte changes (a full disk fails there, the file untouched; a
// write that fails later puts the old bytes back), and a copy of the old
// contents is kept in $XDG_STATE_HOME/mirtel-quorin/unfinished-saves until
// the new ones are synced. A kill in the middle leaves that copy, and the
// next read or save of the file (finishInterruptedSave) puts it back, unless
// the new contents were complete: either way the old list or the new one.

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>
#include <optional>

struct SaveFailure {
  QFileDevice::FileError kind;  // what went wrong, in Qt's terms
  int systemError;              // errno at the failure, 0 when none was left
};

// Nothing on success. The folder must exist. A link is followed: the file it
// names is replaced, the link stays. atWorstMoment runs where a kill would do
// most harm (tests stop the process there): just before the rename, or in
// place once half of the new bytes are written over the old ones.
std::optional<SaveFailure> saveWholeFile(const QString& path, const QByteArray& bytes,
                                         const std::function<void()>& atWorstMoment = {});

// Where a save in place of this file was killed, the file gets back the
// contents it had before that save, or keeps the new ones if they were
// written whole. Does nothing while a save of the file runs, and nothing
// (cheaply) where no save was left unfinished.
void finishInterruptedSave(const QString& path);

// The cause of a failed save, in the words of the file error texts
// ("Disk full", "File access denied", "I/O error 28" ...).
QString saveFailureCause(const SaveFailure& failure);
