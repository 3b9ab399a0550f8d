// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/playlist_load.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "platform/files/file_presence.h"
#include "platform/files/text_codec.h"
#include "playlist/file_bytes.h"
#include "playlist/parallel_slices.h"
#include "playlist/playlist_file.h"

namespace {
// Any directory entry at the path, which is made absolute against the
// current folder, as the file presence test does.
bool entryAt(QByteArrayView path) {
  const QByteArray name = path.toByteArray();
  struct stat info;
  return !name.isEmpty() && !name.contains('\0') && ::lstat(name.constData(), &info) == 0;
}

// A path read as Windows-1251 is the file of that name; where there is none,
// and there is a file whose name is the line's bytes, that file.
void preferNamesThatExist(PlaylistEntries& entries) {
  const int n = int(entries.pathBytes.size());
  if (n == 0) return;
  std::vector<char> byBytes(size_t(n), 0);
  const int slices = parallel::slicesFor(n);
  const int width = (n + slices - 1) / slices;
  parallel::run(slices, [&](int s) {
    const LstatFilePresence files;
    for (int i = s * width; i < std::min(n, (s + 1) * width); ++i) {
      const QByteArrayView bytes = entries.pathBytes[i];
      if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; })) continue;  // ASCII: one name
      // The bytes' file first: mostly there is none, and one look is enough.
      byBytes[size_t(i)] = entryAt(bytes) && !files.isPresent(entries.paths[i]);
    }
  });
  for (int i = 0; i < n; ++i)
    if (byBytes[size_t(i)]) entries.paths[i] = text::decodeFileName(entries.pathBytes[i]);
}
}  // namespace

LoadedPlaylist loadPlaylistFile(const QString& path) {
  LoadedPlaylist loaded;
  const QByteArray bytes = readFileBytes(path);
  // Most lists are UTF-8 throughout: their text goes into the store as it is.
  if (playlist_file::readUtf8(bytes, loaded.entries)) return loaded;
  {
    // The decoded lists go as soon as the store holds their text.
    PlaylistEntries entries = playlist_file::read(bytes);
    preferNamesThatExist(entries);
    loaded.entries.assign(entries.paths, entries.descriptions);
    loaded.encoding = entries.encoding;
  }
  return loaded;
}
