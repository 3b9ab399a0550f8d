// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logging categories of program start and the remote control, for failures
// they go on without. Quiet unless QT_LOGGING_RULES turns them on, for
// instance QT_LOGGING_RULES="quorin.start=true;quorin.mpris=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcStart)  // "quorin.start": the command-line start
Q_DECLARE_LOGGING_CATEGORY(lcMpris)  // "quorin.mpris": the MPRIS service
Q_DECLARE_LOGGING_CATEGORY(lcSession)  // "quorin.session": the session's end
