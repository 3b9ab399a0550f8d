// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The playback controller's logging category, "quorin.playback": failures it
// goes on without (a medium that cannot be opened is skipped silently).
// Quiet unless QT_LOGGING_RULES turns it on ("quorin.playback=true").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPlayback)
