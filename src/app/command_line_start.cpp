// SPDX-License-Identifier: GPL-3.0-or-later
// Creation step 5: the first command-line argument decides how the run starts.
#include "app/app_log.h"
#include "app/main_window.h"
#include "app/start_mode.h"
#include "platform/errors.h"
#include "playback/playback_controller.h"

void TForm1::StartFromCommandLine() {
  StartMode = start_mode::forArgument(firstArgument());
  if (StartMode != StartMode::Media) return;
  // The file opens and plays once the first window is on the screen.
  context.holdUntilFirstShow([this] { PlayArgument(firstArgument()); });
}

void TForm1::PlayArgument(const QString& file) {
  // A failure ends the sequence without a message.
  try {
    Playback.PlayArgument(file);
  } catch (const QuorinError& e) {
    qCInfo(lcStart) << "playing" << file << "stopped:" << e.text();
  }
}
