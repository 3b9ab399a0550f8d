// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a WinAmp .m3u list into the playlist.
#include <QFileInfo>

#include "playlist/file_bytes.h"
#include "playlist/open_dialog.h"
#include "playlist/playlist_model.h"
#include "playlist/playlist_window.h"
#include "playlist/winamp_list.h"

void TForm2::SpeedButton12Click() {
  // A changed list that was meant to be saved but was not stays in place.
  if (PlaylistChanged == PlaylistChanged::Yes && !AskSaveBeforeLoad()) return;

  // The dialog keeps the starting folder the load command last gave it.
  const QString path = showPlaylistOpenDialog(*this);
  if (path.isEmpty()) return;
  ImportWinampList(path);
}

void TForm2::ImportWinampList(const QString& path) {
  PlaylistEntries entries = winamp_list::read(readFileBytes(path));
  ListBox3.clear();
  setWindowTitle(QStringLiteral("Quorin - PlayList - ") + QFileInfo(path).fileName());
  Playlist->setEntries(entries.paths, entries.descriptions, entries.encoding);
  PlaylistFileName = path;
  UnreadLastPlaylist.clear();
  OpenDialogFileName.clear();
}
