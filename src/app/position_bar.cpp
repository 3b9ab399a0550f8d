// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/position_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWheelEvent>
#include <algorithm>
#include <cstdlib>

// Where the style puts the handle for a value.
QRect PositionBar::handleRect(int value) const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  option.sliderPosition = value;
  return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this);
}

int PositionBar::nextShownValue(int value) const {
  const int last = maximum();
  if (value >= last) return last + 1;
  value = std::max(value, minimum());
  // The style places the handle at sliderPositionFromValue over its travel:
  // two places from the style give the travel, the rest is arithmetic.
  const int from = handleRect(minimum()).x();
  const int to = handleRect(last).x();
  const auto place = [&](int v) {
    return QStyle::sliderPositionFromValue(minimum(), last, v, std::abs(to - from), to < from);
  };
  const int here = place(value);
  if (place(last) == here) return last + 1;
  int low = value, high = last;  // place(low) == here, place(high) != here
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    if (place(middle) == here) low = middle;
    else high = middle;
  }
  return high;
}

void PositionBar::sliderChange(SliderChange change) {
  if (change == SliderValueChange && handleRect(sliderPosition()) == drawnHandle_) return;
  QSlider::sliderChange(change);
}

void PositionBar::paintEvent(QPaintEvent* event) {
  drawnHandle_ = handleRect(sliderPosition());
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
// Ignored, so the key goes on to the parent widget.
void PositionBar::keyPressEvent(QKeyEvent* event) { event->ignore(); }
