// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A .qrl file read and its entries stored, ready to go into the playlist
// model. Touches no window, so it may run on any thread: the start list is
// loaded on a worker while the windows are made.

#include <QString>

#include "playlist/entry_store.h"
#include "playlist/list_encoding.h"

struct LoadedPlaylist {
  EntryStore entries;
  ListEncoding encoding = ListEncoding::Utf8;  // what the file was read in
};

// Throws what readFileBytes throws for a file that cannot be read.
LoadedPlaylist loadPlaylistFile(const QString& path);
