// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_load.h"

#include "playlist/file_bytes.h"
#include "playlist/playlist_file.h"

LoadedPlaylist loadPlaylistFile(const QString& path) {
  LoadedPlaylist loaded;
  const QByteArray bytes = readFileBytes(path);
  // Most lists are UTF-8 throughout: their text goes into the store as it is.
  if (playlist_file::readUtf8(bytes, loaded.entries)) return loaded;
  {
    // The decoded lists go as soon as the store holds their text.
    const PlaylistEntries entries = playlist_file::read(bytes);
    loaded.entries.assign(entries.paths, entries.descriptions);
    loaded.encoding = entries.encoding;
  }
  return loaded;
}
