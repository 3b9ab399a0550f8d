// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The settings' logging category, "quorin.settings": failures they go on
// without. Quiet unless QT_LOGGING_RULES turns it on ("quorin.settings=true").

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
