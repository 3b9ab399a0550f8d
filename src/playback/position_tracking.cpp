// Position tracking, the end of a medium, and the two step commands.
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cmath>

#include "app/main_window.h"
#include "app/quorin_app.h"
#include "platform/media_device.h"
#include "platform/sleeper.h"
#include "playlist/playlist_window.h"

namespace {
int toBar(int64_t position) { return int(std::clamp<int64_t>(position, INT_MIN, INT_MAX)); }

// A tenth of the length, cut towards zero.
int64_t tenthOf(int64_t length) { return int64_t(std::trunc(0.1 * double(length))); }
}  // namespace

void TForm1::Timer1Timer() {
  if (PlayState == PlayState::EntryTakenUp) {
    try {
      TrackBar1->setValue(toBar(MediaPlayer1.position()));  // the bar clamps it to its range
      ++StartTicks;
      // A medium still at 0 at the second tick gets play once more, and again
      // every second tick until it moves.
      if (StartTicks == 2 && MediaPlayer1.position() == 0) {
        StartTicks = 0;
        MediaPlayer1.play();
      }
    } catch (...) {
      // One report, not one per tick: the error box would otherwise stack up
      // under the running timer.
      Timer1->stop();
      throw;
    }
  }
  // The end rule works on the bar's values and asks the device nothing.
  if (TrackBar1->maximum() - TrackBar1->value() < int(EndMargin)) {
    Timer1->stop();
    // The wait lets the audio output play out the medium's last moments.
    app.services.sleeper.sleepMs(1000);
    StopPlayback();
    if (!SpeedButton12->isChecked()) PlayNextEntry();
  }
}

void TForm1::StepBack() {
  if (app.Form2->entryCount() == 0 || PlayState != PlayState::EntryTakenUp) return;
  const int64_t p = MediaPlayer1.position();
  const int64_t length = MediaPlayer1.length();
  if (double(p) >= 0.101 * double(length))
    MediaPlayer1.seek(MediaPlayer1.position() - tenthOf(length));
  else
    MediaPlayer1.seek(0);
  MediaPlayer1.play();
  emit positionJumped(MediaPlayer1.position());
}

void TForm1::StepForward() {
  if (app.Form2->entryCount() == 0 || PlayState != PlayState::EntryTakenUp) return;
  const int64_t p = MediaPlayer1.position();
  const int64_t length = MediaPlayer1.length();
  if (double(p) > 0.899 * double(length))
    MediaPlayer1.seek(length);
  else
    MediaPlayer1.seek(MediaPlayer1.position() + tenthOf(length));
  MediaPlayer1.play();
  emit positionJumped(MediaPlayer1.position());
}

void TForm1::SpeedButton6Click() { StepBack(); }
void TForm1::SpeedButton7Click() { StepForward(); }
