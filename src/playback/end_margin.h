// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How close to its end a medium counts as ended, by the kind its path names.

#include <QString>
#include <cstdint>

namespace end_margin {
// The key is the path's last three characters, lower-cased (not the text
// after the last dot): "song.MP3" gives 40, "clip.mpeg" gives 50.
uint8_t forPath(const QString& path);
}  // namespace end_margin
