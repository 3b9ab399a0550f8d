// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/volume_bar.h"

#include <QKeyEvent>

#include "app/main_window.h"
#include "platform/error_guard.h"

VolumeBar::VolumeBar(TForm1* form) : QSlider(Qt::Vertical, form), form_(form) {}

void VolumeBar::keyPressEvent(QKeyEvent* event) {
  form_->context.errors.run([&] { form_->TrackBar2KeyDown(event->key(), event->modifiers()); });
  // The key is never consumed by the handler: the bar steps as well. The
  // steps are given here rather than left to QSlider, whose arrow keys depend
  // on the orientation and inversion in ways a track bar's do not.
  SliderAction action = SliderNoAction;
  switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: action = SliderSingleStepSub; break;
    case Qt::Key_Down:
    case Qt::Key_Right: action = SliderSingleStepAdd; break;
    case Qt::Key_PageUp: action = SliderPageStepSub; break;
    case Qt::Key_PageDown: action = SliderPageStepAdd; break;
    case Qt::Key_Home: action = SliderToMinimum; break;
    case Qt::Key_End: action = SliderToMaximum; break;
    default: QSlider::keyPressEvent(event); return;
  }
  triggerAction(action);
  event->accept();
}
