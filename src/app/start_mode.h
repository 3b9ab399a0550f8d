#pragma once
// How the first command-line argument starts the run.

#include <QString>

namespace start_mode {
constexpr int Normal = 0;      // no usable argument
constexpr int Playlist = 111;  // the argument names a playlist the playlist window loads
constexpr int Media = 777;     // the argument names a media file played at once

// Ends in exactly "qrl" (no dot needed, case-sensitive): a playlist; otherwise
// at least 5 characters: a media file; otherwise ignored.
int forArgument(const QString& argument);
}  // namespace start_mode
