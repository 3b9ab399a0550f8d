// SPDX-License-Identifier: GPL-3.0-or-later
#include "playlist/move_button.h"

#include <QMouseEvent>

void MoveButton::mousePressEvent(QMouseEvent* event) {
  // Set before the press is handled: the held move runs inside that handling.
  if (event->button() == Qt::LeftButton) heldByMouse_ = true;
  QPushButton::mousePressEvent(event);
}

void MoveButton::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) heldByMouse_ = false;
  QPushButton::mouseReleaseEvent(event);
}
