// The playback state's setters, and the signals through which the main window
// tells what it plays, for whoever follows it from outside the windows.
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "platform/media_device.h"

void TForm1::bindPlaybackSignals() {
  MediaPlayer1.setStateListener([this](MediaDevice::State state) { emit mediaStateChanged(state); });
  connect(TrackBar2, &QSlider::valueChanged, this, &TForm1::volumeChanged);
  connect(SpeedButton1, &QToolButton::toggled, this, &TForm1::loopModeChanged);
}

void TForm1::setPlayState(::PlayState state) {
  if (PlayState == state) return;
  PlayState = state;
  emit playStateChanged(state);
}

void TForm1::setCurrentIndex(int index) {
  if (CurrentIndex == index) return;
  CurrentIndex = index;
  emit currentIndexChanged(index);
}

void TForm1::setInPlay(InPlay what) {
  inPlay_ = what;
  emit entryInPlayChanged();
}
