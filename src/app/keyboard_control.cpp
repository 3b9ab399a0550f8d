// SPDX-License-Identifier: GPL-3.0-or-later
// Keys on the volume bar. The handler looks at the key alone (modifiers make
// no difference) and never consumes it: the bar handles it in its own way
// afterwards.
#include "app/main_window.h"
#include "app/mixer_volume.h"
#include "playback/playback_controller.h"

namespace {
constexpr int kVolumeKeyStep = 5000;
}

void TForm1::TrackBar2KeyDown(int key, Qt::KeyboardModifiers) {
  if (Playback.runTransportKey(key)) return;
  switch (key) {
    case Qt::Key_PageUp: SpeedButton4Click(); break;
    case Qt::Key_PageDown: SpeedButton5Click(); break;
    case Qt::Key_Left: StepBack(); break;
    case Qt::Key_Right: StepForward(); break;
    // Up raises the volume; the level stays within its range.
    case Qt::Key_Up: Volume.setLevel(Volume.level() + kVolumeKeyStep); break;
    case Qt::Key_Down: Volume.setLevel(Volume.level() - kVolumeKeyStep); break;
    default: break;
  }
}
