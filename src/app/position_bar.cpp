// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/position_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>

QRect PositionBar::handleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

void PositionBar::sliderChange(SliderChange change) {
  if (change == SliderValueChange && handleRect() == drawnHandle_) return;
  QSlider::sliderChange(change);
}

void PositionBar::paintEvent(QPaintEvent* event) {
  drawnHandle_ = handleRect();
  QSlider::paintEvent(event);
}

void PositionBar::mousePressEvent(QMouseEvent* event) {
  setCursor(Qt::ForbiddenCursor);
  event->accept();
}
void PositionBar::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void PositionBar::mouseReleaseEvent(QMouseEvent* event) {
  unsetCursor();
  event->accept();
}
void PositionBar::wheelEvent(QWheelEvent* event) { event->accept(); }
void PositionBar::keyPressEvent(QKeyEvent* event) { event->ignore(); }
