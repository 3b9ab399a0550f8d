// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/set_from_code.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QSignalBlocker>

namespace set_from_code {

// Changes a control with its signals blocked, then runs the handler once the block has ended.
void setChecked(QCheckBox* box, bool checked, const ClickHandling& onClick) {
  if (box->isChecked() == checked) return;
  {
    // The user's changes are handled from the control's own signals.
    const QSignalBlocker quiet(box);
    box->setChecked(checked);
  }
  if (onClick) onClick();
}

void selectItem(QButtonGroup* group, int index, const ClickHandling& onClick) {
  const int count = int(group->buttons().size());
  if (count == 0) return;
  // With 3 buttons, 7 becomes 2 and -1 becomes 0; button() looks up by id, so ids must run from 0
  // to count - 1.
  if (index >= count) index = count - 1;
  if (index < 0) index = 0;
  if (group->checkedId() == index) return;
  {
    const QSignalBlocker quiet(group);
    group->button(index)->setChecked(true);
  }
  if (onClick) onClick();
}
}  // namespace set_from_code
