// The playback state's setters, and the signals through which the main window
// tells what it plays, for whoever follows it from outside the windows.
#include <QSlider>
#include <QTimer>
#include <QToolButton>

#include "app/main_window.h"
#include "platform/media_device.h"

void TForm1::bindPlaybackSignals() {
  MediaPlayer1.setStateListener([this](MediaDevice::State state) {
    // An open the device could not finish after it returned ends as a failed
    // open does: nothing runs on and the list stays where it is.
    if (state == MediaDevice::State::Failed) {
      Timer1->stop();
      TrackBar1->setValue(0);
    }
    emit mediaStateChanged(state);
  });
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
