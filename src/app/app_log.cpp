// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_log.h"

// Warnings and worse only by default; the silent failures are logged below that.
Q_LOGGING_CATEGORY(lcStart, "quorin.start", QtWarningMsg)
Q_LOGGING_CATEGORY(lcMpris, "quorin.mpris", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSession, "quorin.session", QtWarningMsg)
