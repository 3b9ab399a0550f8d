// SPDX-License-Identifier: GPL-3.0-or-later
// Files dropped on either list.
#include "playlist/dropped_files.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"

void TForm2::DropFiles(const QStringList& paths) {
  switch (dropped_files::listKind(paths)) {
    case dropped_files::ListKind::Quorin:
    case dropped_files::ListKind::WinAmp:
      // A changed list that was meant to be saved but was not stays in place.
      if (PlaylistChanged == PlaylistChanged::Yes && !AskSaveBeforeLoad()) return;
      if (dropped_files::listKind(paths) == dropped_files::ListKind::Quorin) {
        ReadPlaylistFile(paths.first());
        OpenDialogFileName.clear();
      } else {
        ImportWinampList(paths.first());
      }
      return;
    case dropped_files::ListKind::None:
      break;
  }
  const QStringList files = dropped_files::mediaFiles(paths);
  if (files.isEmpty()) return;
  // As the entry dialog's several-file browse: at the end, described by a
  // blank, selection, caret and counter as they were.
  Playlist->appendEntries(files, QStringList(files.size(), QStringLiteral(" ")));
  PlaylistChanged = PlaylistChanged::Yes;
}
