// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings_log.h"

// Warnings and worse only by default; the silent failures are logged below that.
Q_LOGGING_CATEGORY(lcSettings, "quorin.settings", QtWarningMsg)
