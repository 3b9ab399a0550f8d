// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How the first command-line argument starts the run.

#include <QString>

enum class StartMode {
  Normal = 0,     // no usable argument
  Playlist = 111,  // the argument names a playlist the playlist window loads
  Media = 777,     // the argument names a media file played at once
};

namespace start_mode {
// Ends in exactly "qrl" (no dot needed, case-sensitive): a playlist; otherwise
// at least 5 characters: a media file; otherwise ignored.
StartMode forArgument(const QString& argument);
}  // namespace start_mode
