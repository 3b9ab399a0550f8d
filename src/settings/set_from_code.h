// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Setting a check box or an option group from code has the effect of the
// user's click, but only when the value really changes. Every change the
// program makes to these controls goes through here.

#include <functional>

class QButtonGroup;
class QCheckBox;

namespace set_from_code {
using ClickHandling = std::function<void()>;

// Checks or clears the box; onClick runs when the state changed.
void setChecked(QCheckBox* box, bool checked, const ClickHandling& onClick = {});

// Selects item `index` of the group; an index beyond the last item selects
// the last. onClick runs when the selection changed.
void selectItem(QButtonGroup* group, int index, const ClickHandling& onClick = {});
}  // namespace set_from_code
