// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/media_device_base.h"

#include "platform/errors.h"

// Holds the pause and rewind rules: without an open medium they throw, and at its end the medium
// is either rewound or announced as Ended.
void MediaDeviceBase::requireOpen() const {
  if (mode_ == Mode::Closed) throw QuorinError(QStringLiteral("No medium is open"));
}

void MediaDeviceBase::pauseToggle() {
  requireOpen();
  // A medium that has played to its end matches neither branch, so the toggle does nothing.
  if (mode_ == Mode::Playing && !atEnd()) {
    pauseAt(position());
    mode_ = Mode::Paused;
    announce(State::Paused);
  } else if (mode_ == Mode::Paused) {
    play();
  }
}

bool MediaDeviceBase::readyToPlay() {
  requireOpen();
  if (!atEnd()) return true;
  if (!autoRewind_) {
    mode_ = Mode::Stopped;
    announce(State::Ended);
    return false;
  }
  seek(0);
  return true;
}
