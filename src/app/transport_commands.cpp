// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's transport commands, forwarded to the playback
// controller, and what the window shows of the controller's state.
#include <QLabel>
#include <QSlider>
#include <QToolButton>

#include "app/main_window.h"
#include "platform/error_guard.h"
#include "playback/playback_controller.h"

// Call once, after the controls exist: a second call would double the connections, and each timer
// tick would then run Timer1Timer twice.
void TForm1::bindPlaybackView() {
  PlaybackController& p = Playback;
  connect(&p, &PlaybackController::barChanged, this, [this](int value, int maximum) {
    // The maximum goes first because a slider clamps its value to the current range: with an old
    // maximum of 100, a new value of 250 out of 300 would otherwise end as 100.
    TrackBar1->setMaximum(maximum);
    TrackBar1->setValue(value);
  });
  connect(&p, &PlaybackController::barGreyed, this, [this] { TrackBar1->setEnabled(false); });
  connect(&p, &PlaybackController::titleChanged, this, [this](const QString& title) {
    Label1->setText(title);
    Label1->setToolTip(title);
  });
  connect(&p, &PlaybackController::titleCleared, Label1, &QLabel::clear);
  connect(&p, &PlaybackController::trayHintsChanged, this,
          [this](const QString& play, const QString& pause, const QString& next) {
            RxTrayIcon1->setHint(play);
            RxTrayIcon2->setHint(pause);
            RxTrayIcon4->setHint(next);
          });
  connect(&p, &PlaybackController::trayPlayHintChanged, this,
          [this](const QString& play) { RxTrayIcon1->setHint(play); });
  // The stop button is disabled while a stop is under way and enabled again when the controller
  // reports false.
  connect(&p, &PlaybackController::stoppingChanged, this,
          [this](bool stopping) { SpeedButton10->setEnabled(!stopping); });
  connect(&p, &PlaybackController::mediumStarted, this, &TForm1::PlaceVideoWindow);

  // The two mode buttons show the modes and set them.
  connect(SpeedButton1, &QToolButton::toggled, &p, &PlaybackController::setLoopMode);
  // Button and controller are connected both ways. This does not run in circles: setChecked emits
  // toggled only when the state really changes, so an echo of the same mode ends at the button.
  connect(SpeedButton12, &QToolButton::toggled, &p, &PlaybackController::setSingleMode);
  connect(&p, &PlaybackController::loopModeChanged, SpeedButton1, &QToolButton::setChecked);
  connect(&p, &PlaybackController::singleModeChanged, SpeedButton12, &QToolButton::setChecked);

  ErrorReport& e = context.errors;
  // The tick runs through the error guard, unlike the direct connections above.
  connect(p.Timer1(), &QTimer::timeout, this, e.slot([this] { Timer1Timer(); }));
}

// These forwarders keep no state of their own: buttons, tray icons and other callers all act on
// the one controller, so its signals keep the view right whichever way a command came.
void TForm1::PlayCurrentEntry() { Playback.PlayCurrentEntry(); }
void TForm1::StopPlayback() { Playback.StopPlayback(); }
void TForm1::PlayNextEntry() { Playback.PlayNextEntry(); }
void TForm1::SpeedButton8Click() { Playback.play(); }
void TForm1::SpeedButton9Click() { Playback.pause(); }
void TForm1::SpeedButton10Click() { Playback.StopPlayback(); }
void TForm1::SpeedButton4Click() { Playback.previous(); }
void TForm1::SpeedButton5Click() { Playback.next(); }
void TForm1::SpeedButton6Click() { Playback.StepBack(); }
void TForm1::SpeedButton7Click() { Playback.StepForward(); }
void TForm1::StepBack() { Playback.StepBack(); }
void TForm1::StepForward() { Playback.StepForward(); }
void TForm1::Timer1Timer() { Playback.Timer1Timer(); }
// The first tray icon does not share the play button's command: it calls trayPlayNext, where
// SpeedButton8 calls play. The third one stops exactly as SpeedButton10 does.
void TForm1::RxTrayIcon1Click() { Playback.trayPlayNext(); }
void TForm1::RxTrayIcon2Click() { Playback.trayPause(); }
void TForm1::RxTrayIcon3Click() { Playback.StopPlayback(); }
