// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/playback_log.h"

// Warnings and worse only by default; the silent failures are logged below that.
Q_LOGGING_CATEGORY(lcPlayback, "quorin.playback", QtWarningMsg)
