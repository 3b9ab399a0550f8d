// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Logging categories of the platform layer, for failures it deliberately goes
// on without. Quiet unless QT_LOGGING_RULES turns them on, for instance
// QT_LOGGING_RULES="quorin.*=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)     // "quorin.media": libmpv calls whose failure changes nothing
Q_DECLARE_LOGGING_CATEGORY(lcInstance)  // "quorin.instance": hand-overs from other starts
