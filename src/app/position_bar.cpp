#include "app/position_bar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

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
