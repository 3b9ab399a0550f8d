// SPDX-License-Identifier: GPL-3.0-or-later
// The playlist window's creation: the settings and the start playlist.
#include <QDir>
#include <future>
#include <memory>

#include "app/start_mode.h"
#include "platform/error_guard.h"
#include "platform/files/file_presence.h"
#include "playlist/list_box.h"
#include "playlist/playlist_load.h"
#include "playlist/playlist_window.h"
#include "settings/settings_record.h"

void TForm2::FormCreate(const PlaylistStart& start) {
  start.noteRunStartFont(ListBox1->font());

  // An error ends the rest of the creation handling; the window is made all the same.
  context.errors.run([&] {
    if (start.mode == StartMode::Media) {
      start.keepStoredRecord();
      return;
    }
    if (start.mode == StartMode::Playlist) {
      start.keepStoredRecord();
      // Absolute, as the last playlist is stored and read back from any folder;
      // the title still shows the file's name only.
      OpenDialogFileName = QDir::current().absoluteFilePath(start.argument);
      start.mode = StartMode::Normal;
    } else {
      if (!start.readSettingsFile()) return;
      start.applySettings();
      const QString last = context.settings.lastPlaylist();
      // Until the list is loaded (or the user names another), the stored name stays.
      UnreadLastPlaylist = last;
      if (last.isEmpty() || !context.files.isPresent(last)) return;
      context.settings.setLastPlaylist(PlaylistFileName);
    }
    // Read on a worker while the windows are made and the first one goes
    // up; the entries go into the list once that window is on the screen, and
    // the playlist window shows after it, with the list in it. A file that
    // cannot be read reports then, as a load does.
    auto loading = std::make_shared<std::future<LoadedPlaylist>>(
        std::async(std::launch::async, loadPlaylistFile, OpenDialogFileName));
    start.holdUntilFirstShow([this, loading] {
      ShowLoadedPlaylist(OpenDialogFileName, loading->get());
      OpenDialogFileName.clear();
      ListBox3.clear();
    });
  });
}
