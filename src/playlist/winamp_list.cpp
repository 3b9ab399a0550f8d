// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/winamp_list.h"

namespace winamp_list {

PlaylistEntries read(const QByteArray& bytes) {
  PlaylistEntries entries;
  // Nothing is trimmed and no line is a comment: "#EXTM3U" is an entry too.
  entries.paths = playlist_file::splitLines(bytes, &entries.encoding);
  entries.descriptions = QStringList(entries.paths.size(), QStringLiteral(" "));
  return entries;
}

}  // namespace winamp_list
