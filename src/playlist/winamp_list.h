// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A WinAmp .m3u list read as a plain list of paths: every line one entry, the
// path exactly as written, the description one blank. No windows.

#include <QByteArray>

#include "playlist/playlist_file.h"

namespace winamp_list {
PlaylistEntries read(const QByteArray& bytes);
}
