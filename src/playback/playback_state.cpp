// SPDX-License-Identifier: GPL-3.0-or-later
// The playback state's setters: every change is told by its signal.
#include <algorithm>

#include "playback/playback_controller.h"

void PlaybackController::setPlayState(::PlayState state) {
  if (playState_ == state) return;
  playState_ = state;
  Q_EMIT playStateChanged(state);
}

void PlaybackController::setCurrentIndex(int index) {
  if (currentIndex_ == index) return;
  currentIndex_ = index;
  Q_EMIT currentIndexChanged(index);
}

void PlaybackController::setInPlay(InPlay what) {
  inPlay_ = what;
  Q_EMIT entryInPlayChanged();
}

void PlaybackController::setLoopMode(bool on) {
  if (loop_ == on) return;
  loop_ = on;
  Q_EMIT loopModeChanged(on);
}

void PlaybackController::setSingleMode(bool on) {
  if (single_ == on) return;
  single_ = on;
  Q_EMIT singleModeChanged(on);
}

// As a slider keeps its value: within 0..maximum.
void PlaybackController::setBar(int value, int maximum) {
  barMaximum_ = std::max(0, maximum);
  barValue_ = std::clamp(value, 0, barMaximum_);
  Q_EMIT barChanged(barValue_, barMaximum_);
}
