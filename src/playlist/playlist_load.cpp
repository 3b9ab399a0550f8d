#include "playlist/playlist_load.h"

#include "playlist/file_bytes.h"
#include "playlist/playlist_file.h"

LoadedPlaylist loadPlaylistFile(const QString& path) {
  LoadedPlaylist loaded;
  {
    // The decoded lists go as soon as the store holds their text.
    const PlaylistEntries entries = playlist_file::read(readFileBytes(path));
    loaded.entries.assign(entries.paths, entries.descriptions);
    loaded.encoding = entries.encoding;
  }
  return loaded;
}
