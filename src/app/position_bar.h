// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The position bar shows the medium's position; the user cannot move it.

#include <QRect>
#include <QSlider>

class PositionBar : public QSlider {
 public:
  explicit PositionBar(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

  // The least value above `value` at which the handle stands elsewhere;
  // maximum() + 1 when there is none.
  int nextShownValue(int value) const;

 protected:
  // The position moves every tick of the player's timer, the handle a pixel
  // every few: the bar is drawn again only when its handle moves.
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;
  // A press starts a drag that nothing accepts: the position never changes.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QRect handleRect(int value) const;
  QRect drawnHandle_;
};
