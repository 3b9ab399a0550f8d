// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TrackBar2, the main window's volume bar. A key goes first to the main
// window's key handler, then moves the bar by its own steps as a track bar
// does: Up, Left, Page Up towards the top (position 0), Down, Right, Page Down
// towards the bottom, Home and End to the ends.

#include <QSlider>

class TForm1;

class VolumeBar : public QSlider {
  Q_OBJECT

 public:
  explicit VolumeBar(TForm1* form);

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TForm1* form_;
};
