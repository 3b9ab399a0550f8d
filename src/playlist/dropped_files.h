// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What files dropped on the playlist bring in: a single playlist file to
// open, or the media files to append (a folder gives its media files,
// recursively, in name order).

#include <QString>
#include <QStringList>

namespace dropped_files {

enum class ListKind { None, Quorin, WinAmp };
// A lone dropped ".qrl" or ".m3u" file opens as a playlist.
ListKind listKind(const QStringList& dropped);

// The files to append: dropped files as they are, folders expanded to their
// media files (by the desktop's MIME types: audio, video, MIDI). Names that
// hold a line break cannot be stored and are left out.
QStringList mediaFiles(const QStringList& dropped);

}  // namespace dropped_files
