// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform_log.h"

// Warnings and worse only by default; what the layer goes on without is logged below that.
Q_LOGGING_CATEGORY(lcMedia, "quorin.media", QtWarningMsg)
Q_LOGGING_CATEGORY(lcInstance, "quorin.instance", QtWarningMsg)
