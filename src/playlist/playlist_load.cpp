#include "playlist/playlist_load.h"

#include "platform/file_presence.h"
#include "playlist/file_bytes.h"
#include "playlist/playlist_file.h"

LoadedPlaylist loadPlaylistFile(const QString& path) {
  LoadedPlaylist loaded;
  const QByteArray bytes = readFileBytes(path);
  // Most lists are UTF-8 throughout: their text goes into the store as it is.
  if (playlist_file::readUtf8(bytes, loaded.entries)) return loaded;
  {
    // The decoded lists go as soon as the store holds their text.
    PlaylistEntries entries = playlist_file::read(bytes);
    // A path read as Windows-1251 is the file of that name; where there is
    // none, and there is a file whose name is the line's bytes, that file.
    const LstatFilePresence files;
    for (qsizetype i = 0; i < entries.namePaths.size(); ++i) {
      const QString& name = entries.namePaths[i];
      if (!name.isEmpty() && name != entries.paths[i] && !files.isPresent(entries.paths[i]) && files.isPresent(name))
        entries.paths[i] = name;
    }
    loaded.entries.assign(entries.paths, entries.descriptions);
    loaded.encoding = entries.encoding;
  }
  return loaded;
}
