#pragma once
// The position bar shows the medium's position; the user cannot move it.

#include <QSlider>

class PositionBar : public QSlider {
 public:
  explicit PositionBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

 protected:
  // A press starts a drag that nothing accepts: the position never changes.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
};
