// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window fonts are named as on Windows ("MS Sans Serif", "Arial"), so the
// settings file keeps those names; here they map onto fonts Linux has with
// close metrics, so the fixed-size windows' texts fit.

namespace fonts {
void installSubstitutes();
}
