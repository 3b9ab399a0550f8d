// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The size of a font in whole points, also for a font set in pixels.

#include <QFont>

namespace font_size {
int points(const QFont& font);
}  // namespace font_size
