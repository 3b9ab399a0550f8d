// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A move button of the playlist window. The held move runs while the mouse
// really holds the button down; a press that comes without the mouse (a
// screen reader's "press", which releases by itself a moment later) is told
// apart so that it moves one step.

#include <QPushButton>

class MoveButton : public QPushButton {
  Q_OBJECT

 public:
  using QPushButton::QPushButton;

  // True from a press of the left mouse button on it until that button is released.
  bool isHeldByMouse() const { return heldByMouse_ && isDown(); }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  bool heldByMouse_ = false;
};
