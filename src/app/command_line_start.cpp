// Creation step 5: the first command-line argument decides how the run starts.
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "app/app_log.h"
#include "app/main_window.h"
#include "app/quorin_app.h"
#include "app/start_mode.h"
#include "platform/errors.h"
#include "platform/media_device.h"

void TForm1::StartFromCommandLine() {
  StartMode = start_mode::forArgument(app.firstArgument());
  if (StartMode != StartMode::Media) return;
  // The file opens and plays once the first window is on the screen.
  app.afterFirstShow([this] { PlayArgument(app.firstArgument()); });
}

void TForm1::PlayArgument(const QString& file) {
  // A failure ends the sequence without a message; the steps done so far
  // stay done. EndMargin is not set, so this medium plays to its end without
  // the end rule.
  try {
    MediaPlayer1.setAutoRewind(false);
    MediaPlayer1.open(file);
    TrackBar1->setMaximum(int(std::clamp<int64_t>(MediaPlayer1.length(), 0, INT_MAX)));
    TrackBar1->setValue(0);
    Timer1->start();
    StartTicks = 0;
    RxTrayIcon1->setHint(file);
    setPlayState(PlayState::EntryTakenUp);
    argumentInPlay = file;
    setInPlay(InPlay::Argument);
    MediaPlayer1.play();
  } catch (const QuorinError& e) {
    qCInfo(lcStart) << "playing" << file << "stopped:" << e.text();
  }
}
