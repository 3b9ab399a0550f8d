// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Whether the playlist was changed since it was last loaded, saved or started anew.

enum class PlaylistChanged { No = 0, Yes = 1 };
