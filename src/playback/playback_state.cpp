// SPDX-License-Identifier: GPL-3.0-or-later
// The playback state's setters: every change is told by its signal.
#include <algorithm>

#include "playback/playback_controller.h"

void PlaybackController::setPlayState(::PlayState state) {
  if (playState_ == state) return;
  playState_ = state;
  emit playStateChanged(state);
}

void PlaybackController::setCurrentIndex(int index) {
  if (currentIndex_ == index) return;
  currentIndex_ = index;
  emit currentIndexChanged(index);
}

void PlaybackController::setInPlay(InPlay what) {
  inPlay_ = what;
  emit entryInPlayChanged();
}

void PlaybackController::setLoopMode(bool on) {
  if (loop_ == on) return;
  loop_ = on;
  emit loopModeChanged(on);
}

void PlaybackController::setSingleMode(bool on) {
  if (single_ == on) return;
  single_ = on;
  emit singleModeChanged(on);
}

// As a slider keeps its value: within 0..maximum.
void PlaybackController::setBar(int value, int maximum) {
  barMaximum_ = std::max(0, maximum);
  barValue_ = std::clamp(value, 0, barMaximum_);
  emit barChanged(barValue_, barMaximum_);
}
